#include "files/RemoteDocumentRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "ContentTestSupport.h"
#include "files/DownloadQueue.h"
#include "files/RemoteDocumentTexts.h"

namespace ql {
namespace {

namespace texts = remote_document_texts;

constexpr const char* kPath = "/document?first=1&second=22&third=-3";

class RemoteDocumentRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixture.server.isRunning()) << fixture.server.error();
        request.setAddress(String(fixture.server.baseUrl().c_str()));
    }

    // Starts the request for the values of kPath and polls until its download has ended.
    void download() {
        ASSERT_TRUE(request.start(1, 22, -3));
        ASSERT_TRUE(test::pumpUntil([&] { request.poll(); }, [&] { return request.getQueue().getBusyCount() == 0; }));
        EXPECT_EQ(request.poll(), 0);
    }

    void expectResults(const char* first, const char* second, int32_t firstNumber, int32_t secondNumber) {
        EXPECT_STREQ(request.getFirstText().c_str(), first);
        EXPECT_STREQ(request.getSecondText().c_str(), second);
        EXPECT_EQ(request.getFirstNumber(), firstNumber);
        EXPECT_EQ(request.getSecondNumber(), secondNumber);
    }

    std::string documentFile() const { return RemoteDocumentRequest::getDocumentPath().c_str(); }

    test::ContentFixture fixture;
    RemoteDocumentRequest request;
};

TEST_F(RemoteDocumentRequestTest, DownloadsTheDocumentAndReadsItsResults) {
    // The document comes as one word; the line break after it ends it.
    fixture.server.serveFile(kPath, "{\"first\":\"hello\",\"second\":\"w\xC3\xB6rld\",\"firstNumber\":42,"
                                    "\"secondNumber\":-7}\n");
    download();
    EXPECT_EQ(fixture.server.requestCount(kPath), 1);
    EXPECT_EQ(request.getLastAddress(), String((fixture.server.baseUrl() + kPath).c_str()));
    expectResults("hello", "w\xC3\xB6rld", 42, -7);
    EXPECT_EQ(documentFile().rfind(fixture.secondary, 0), 0u); // kept in the secondary documents folder

    request.reset();
    expectResults("", "", 0, 0);
    EXPECT_TRUE(request.getAddress().isEmpty());
    EXPECT_EQ(request.poll(), 0); // the file is read again after a reset
    expectResults("hello", "w\xC3\xB6rld", 42, -7);
}

TEST_F(RemoteDocumentRequestTest, AnswersWithoutResultsKeepThePreviousOnes) {
    fixture.server.serveFile(kPath, "{\"first\":\"a\",\"second\":\"b\",\"firstNumber\":1,\"secondNumber\":2}");
    download();
    expectResults("a", "b", 1, 2);

    const std::string answers[] = {
        "{\"error\": \"busy\", \"first\": \"x\", \"firstNumber\": 9}", // an error answer
        "[\"first\", \"x\"]",                                         // not an object
        "{\"first\": \"x\"",                                           // cut off
        "",
    };
    for (const std::string& answer : answers) {
        fixture.server.serveFile(kPath, answer);
        download();
        expectResults("a", "b", 1, 2);
    }
    // A failed download leaves the previous file, which is read again.
    test::HttpResponseScript missing;
    missing.status = 404;
    missing.body = "{\"first\":\"not found\"}";
    fixture.server.setResponse(kPath, missing);
    download();
    EXPECT_EQ(test::readFile(documentFile()), "");
    expectResults("a", "b", 1, 2);
}

TEST_F(RemoteDocumentRequestTest, OnlyHttpsAddressesAreRequested) {
    request.setAddress(String(("http://127.0.0.1:" + std::to_string(fixture.server.port())).c_str()));
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_FALSE(request.start(1, 2, 3)); }), 1);
    EXPECT_EQ(request.getQueue().getBusyCount(), 0u);
    EXPECT_EQ(request.poll(), 0);
    EXPECT_EQ(fixture.server.totalRequests(), 0);
}

// The file as the idle request reads it: a document left by an earlier run is read without a download.
TEST_F(RemoteDocumentRequestTest, ReadsTheFileItFinds) {
    struct Case {
        const char* what;
        std::string document;
        const char* first;
        const char* second;
        int32_t firstNumber;
        int32_t secondNumber;
    } cases[] = {
        {"complete", "{\"first\":\"f\",\"second\":\"s\",\"firstNumber\":3,\"secondNumber\":4}", "f", "s", 3, 4},
        {"byte-order mark", "\xEF\xBB\xBF{\"first\":\"f\"}", "f", "", 0, 0},
        {"missing members", "{}", "", "", 0, 0},
        {"wrong types", "{\"first\":5,\"second\":null,\"firstNumber\":\"3\",\"secondNumber\":true}", "", "", 0, 0},
        {"fractions are cut", "{\"firstNumber\":2.9,\"secondNumber\":-2.9}", "", "", 2, -2},
        {"large numbers are clamped", "{\"firstNumber\":1e30,\"secondNumber\":-99999999999}", "", "", INT32_MAX,
         INT32_MIN},
        {"unsigned beyond the range", "{\"firstNumber\":18446744073709551615}", "", "", INT32_MAX, 0},
        // The document is its first word: leading white space is skipped, whatever follows a break is not read.
        {"leading lines", "\n\t {\"first\":\"f\"}", "f", "", 0, 0},
        {"after the first line", "{\"first\":\"f\"}\r\n{\"first\":\"g\"", "f", "", 0, 0},
        {"a blank inside the document", "{\"first\": \"f\"}", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::writeFile(documentFile(), c.document);
        RemoteDocumentRequest fresh;
        EXPECT_EQ(fresh.poll(), 0);
        EXPECT_STREQ(fresh.getFirstText().c_str(), c.first);
        EXPECT_STREQ(fresh.getSecondText().c_str(), c.second);
        EXPECT_EQ(fresh.getFirstNumber(), c.firstNumber);
        EXPECT_EQ(fresh.getSecondNumber(), c.secondNumber);
    }
    EXPECT_EQ(fixture.server.totalRequests(), 0);
}

TEST_F(RemoteDocumentRequestTest, OversizedFilesAreIgnored) {
    std::string document = "{\"first\":\"big\",\"pad\":\"";
    document.append(RemoteDocumentRequest::kMaxDocumentBytes, 'x');
    document += "\"}";
    test::writeFile(documentFile(), document);
    request.readResult();
    expectResults("", "", 0, 0);
}

TEST_F(RemoteDocumentRequestTest, SecondaryFileIsInTheSecondaryFolder) {
    EXPECT_EQ(std::string(getSecondaryDocumentsFile().c_str()),
              fixture.secondary + "/secondary-record.json");
}

} // namespace
} // namespace ql
