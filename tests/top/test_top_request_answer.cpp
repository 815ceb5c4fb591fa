// The answer check: which answers pass, and the code and error text of each that does not.
#include <string>

#include "pelmora/last_error.h"
#include "pelmora/top_check.h"
#include "tests/top/test_top_request_support.h"

namespace {

using namespace pelmora;
using toptest::Hex;
using toptest::T;

// Sentinel error text; the passing test requires that it survive, and the failing cases require
// that it be replaced.
constexpr char16_t kUntouchedText[] = u"error text before the check";

// One answer case: the raw bytes, the result code expected back, and the exact error text expected
// afterwards.
struct CheckOutcome {
  const char* what;
  std::string answer;
  ResultCode code;
  tstring errorText;  // the thread's last error text afterwards
};

// Service errors are written as "code:msg; sub_code:sub_msg", and missing parts stay empty with
// the separators kept: an empty error_response gives ":; :". Answers that are not XML, or whose
// root is no response, put the raw answer itself into the error text. Only an exact code 27 counts
// as a lost session; 270 does not.
TEST(TopAnswerCheck, GivesTheCodeAndTextOfEachOutcome) {
  const CheckOutcome cases[] = {
      {"the session ran out: code 27 without sub-code",
       "<error_response><code>27</code><msg>Invalid session</msg></error_response>",
       rc::kSessionInvalid, u"27:Invalid session; :"},
      {"a code that merely starts with 27",
       "<error_response><code>270</code><msg>m</msg><sub_code>isv.x</sub_code>"
       "<sub_msg>详细原因</sub_msg></error_response>",
       rc::kServiceError, u"270:m; isv.x:详细原因"},
      {"an error without any of its texts", "<error_response/>", rc::kServiceError, u":; :"},
      {"the first of each element counts, wherever it stands",
       "<error_response><args><code>41</code></args><code>42</code><msg>a</msg><msg>b</msg>"
       "</error_response>",
       rc::kServiceError, u"41:a; :"},
      {"not XML", "<html><body>502 Bad Gateway", rc::kBadAnswer, u"<html><body>502 Bad Gateway"},
      {"not XML, read in the system code page", "\xC4\xE3\xBA\xC3 <", rc::kBadAnswer, u"你好 <"},
      {"a root that is no answer", "<html><body>hi</body></html>", rc::kNotAResponse,
       u"<html><body>hi</body></html>"},
  };
  for (const CheckOutcome& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset per case so that each expected text is the one this case wrote.
    SetThreadLastErrorText(kUntouchedText);
    CXmlNodeRef tree;
    EXPECT_EQ(Hex(CheckTopAnswer(c.answer.data(), c.answer.size(), tree)), Hex(c.code));
    // No failing answer may hand a tree back to the caller.
    EXPECT_EQ(tree.get(), nullptr);
    EXPECT_EQ(ThreadLastErrorText(), c.errorText);
  }
}

TEST(TopAnswerCheck, HandsOnAnyResponseRootAndLeavesTheErrorText) {
  // The check only asks for "response" in the root's name; whether it is the operation's own
  // answer is the operation's business.
  for (const std::string root : {"item_get_response", "items_get_response", "responses"}) {
    SCOPED_TRACE(root);
    SetThreadLastErrorText(kUntouchedText);
    // The answer carries an XML declaration with the root name on both tags, so each root below is
    // parsed as a whole document.
    const std::string answer = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><" + root +
                               "><item><title>连衣裙</title></item></" + root + ">";
    CXmlNodeRef tree;
    ASSERT_EQ(CheckTopAnswer(answer.data(), answer.size(), tree), rc::kOk);
    ASSERT_NE(tree.get(), nullptr);
    // On success, the returned tree must report itself owned and be rooted at the answer's own
    // element.
    EXPECT_TRUE(tree.owned());
    EXPECT_EQ(tree.get()->name, T(root));
    // title sits under item, not directly under the root, so GetXmlText has to find it below the
    // root's direct children.
    EXPECT_EQ(GetXmlText(tree, u"title"), u"连衣裙");
    EXPECT_EQ(ThreadLastErrorText(), kUntouchedText);
  }
}

}  // namespace
