#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/String.h"

// Downloads one small JSON document from an address made of a configured address text and three values,
// keeps it as a fixed file of the secondary documents folder, and reads two texts and two numbers from it.
// The owner starts it and polls it every frame until it has what it needs.
//
// The file is read when the queue is idle: on the first idle poll (a document left by an earlier run) and
// after every download that ends, whether it succeeded or failed (a failed one leaves the previous file).
// A document that is missing, too large, not a JSON object or an error answer (it holds the error member)
// leaves the results as they were.
//
// Main thread only.

namespace ql {

class DownloadQueue;

class RemoteDocumentRequest {
public:
    // The largest document downloaded or read.
    static constexpr size_t kMaxDocumentBytes = 64 * 1024;

    RemoteDocumentRequest();
    ~RemoteDocumentRequest();
    RemoteDocumentRequest(const RemoteDocumentRequest&) = delete;
    RemoteDocumentRequest& operator=(const RemoteDocumentRequest&) = delete;

    // Empties the texts (the address text too) and zeroes the numbers; the next idle poll reads the file.
    void reset();

    // The text the address format starts from (scheme, host and path prefix).
    void setAddress(const String& address) { address_ = address; }
    const String& getAddress() const { return address_; }

    // Queues the download of the document for the three values. False (reported) when the address is not
    // https.
    bool start(int32_t a, int32_t b, int32_t c);

    // One poll of the download queue: the number of downloads still running or waiting; when that is 0
    // and the file is due to be read, reads it first (readResult) and returns 0.
    int poll();

    // Reads the document file into the results (see the class comment).
    void readResult();

    const String& getFirstText() const { return firstText_; }
    const String& getSecondText() const { return secondText_; }
    int32_t getFirstNumber() const { return firstNumber_; }
    int32_t getSecondNumber() const { return secondNumber_; }

    // The address of the last start (empty before the first).
    const String& getLastAddress() const { return lastAddress_; }
    // The document file in the secondary documents folder.
    static String getDocumentPath();

    DownloadQueue& getQueue() { return *queue_; }

private:
    std::unique_ptr<DownloadQueue> queue_;
    String secondText_;
    String firstText_;
    int32_t firstNumber_ = 0;
    int32_t secondNumber_ = 0;
    String address_;
    String lastAddress_;
    bool readDue_ = true;
};

// The secondary documents folder's second fixed file (its path; the file need not exist).
String getSecondaryDocumentsFile();

} // namespace ql
