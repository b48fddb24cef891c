#include "app/BuiltInUiTests.h"

#include <sys/stat.h>

#include "app/AccountPromptMode.h"
#include "app/GameInstance.h"
#include "app/TestLog.h"
#include "app/UiTest.h"
#include "files/StandardDirectories.h"
#include "ui/Button.h"

namespace ql {

namespace {

// The account prompt before loading: its log-in button found by name, its skip button by its caption, both
// pressed by a tap through hit testing (log-in asks for the account window, which this client does not have;
// the skip goes on), then the prompt is gone. The log-in button is pressed once more through its own touch
// handlers after a walk of the display tree finds it; a probe tap in an empty corner presses nothing.
class AccountPromptUiTest final : public UiTest {
public:
    AccountPromptUiTest(GameInstance& game, UiTestDone onDone)
        : UiTest(String("account-prompt")), onDone_(std::move(onDone)) {
        setScreen(game.getStage(), game.touchDispatcher());
        pressMode = 1;
        timeoutMs = 10000;
    }

    String describe() const override {
        return String("account prompt: log-in (by name) and skip (by caption) pressed by touch, the prompt closes");
    }

    void run() override {
        const String login(account_prompt::kLoginChild);
        const String skip(account_prompt::kSkipChild);
        Button* loginButton = waitForButton(login);
        pressButton(loginButton);
        check(onMain([this, loginButton] { return isLive(loginButton) && loginButton->pressCount() == 1; }),
              String("press"), String("the log-in button took the tap"));
        // The same button found by a walk of the display tree, then pressed by its own touch handlers
        // (hit testing bypassed); a probe tap in an empty corner presses nothing.
        DisplayObject* walked = findInDisplayTree(
            [&login](DisplayObject& object) { return object.isButton() && static_cast<Button&>(object).getName() == login; },
            nullptr);
        check(walked == loginButton, String("check"), String("the display tree walk finds the log-in button"));
        tapObjectDirect(walked);
        probeTapAtNormalised(0.02f, 0.02f);
        check(onMain([this, loginButton] { return isLive(loginButton) && loginButton->pressCount() == 2; }),
              String("press"), String("the log-in button took its direct tap, the corner probe none"));
        // The skip button by its caption (any letter case, part of it): the one button that says so. Without
        // it nothing was pressed and the prompt stays: the test ends there.
        waitForButton(skip);
        if (!waitAndPressByLabel(LabelCriteria{String("WITHOUT AN ACCOUNT"), true, false, String()}, true, true)) {
            return;
        }
        pollUntil([this, &skip] { return findButtonByName(skip) == nullptr; },
                  String("the account prompt closed after the tap on its skip button"));
    }

    void onDone() override {
        if (onDone_) {
            const TestLog* log = testLog();
            onDone_(log != nullptr ? log->summary() : String(), log != nullptr && log->resultLevel() != test_log::kFailed);
        }
    }

private:
    UiTestDone onDone_;
};

std::vector<BuiltInUiTest>& uiTestTable() {
    static std::vector<BuiltInUiTest> tests = {
        {"account-prompt", "presses the account prompt's log-in and skip buttons by touch (with --server)",
         [](GameInstance& game, UiTestDone onDone) -> std::unique_ptr<UiTest> {
             return std::make_unique<AccountPromptUiTest>(game, std::move(onDone));
         },
         UiTestRun::kServer},
    };
    return tests;
}

} // namespace

const std::vector<BuiltInUiTest>& builtInUiTests() {
    return uiTestTable();
}

void registerUiTest(BuiltInUiTest test) {
    for (BuiltInUiTest& entry : uiTestTable()) {
        if (entry.name == test.name) {
            entry = std::move(test);
            return;
        }
    }
    uiTestTable().push_back(std::move(test));
}

const BuiltInUiTest* findUiTest(const std::string& name) {
    for (const BuiltInUiTest& test : uiTestTable()) {
        if (name == test.name) {
            return &test;
        }
    }
    return nullptr;
}

bool isBuiltInUiTest(const std::string& name) {
    return findUiTest(name) != nullptr;
}

std::unique_ptr<UiTest> makeBuiltInUiTest(const std::string& name, GameInstance& game, UiTestDone onDone) {
    const BuiltInUiTest* test = findUiTest(name);
    return test != nullptr && test->factory ? test->factory(game, std::move(onDone)) : nullptr;
}

String uiTestLogPath(const std::string& name, const String& outDir) {
    if (!isBuiltInUiTest(name)) {
        return String();
    }
    String folder = outDir;
    if (folder.isEmpty()) {
        const String documents = getDocumentsDirectory();
        if (documents.isEmpty()) {
            return String();
        }
        folder = joinPath(documents, String("ui-tests"));
    }
    createDirectory(folder);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return String();
    }
    return joinPath(folder, String((name + ".log").c_str()));
}

} // namespace ql
