/*
 * Implements the element readers and lookups declared beside it; the text and number readers treat
 * a missing node or text as empty or 0 rather than as an error.
 */
#include "pelmora/answer_reading.h"

#include "pelmora/text_util.h"

namespace pelmora {

tstring AnswerText(const AnswerNode* node) { return node && node->text ? *node->text : tstring(); }

tstring AnswerDecodedText(const AnswerNode* node) { return HtmlEntityDecode(AnswerText(node)); }

// Digits accumulate in 64 bits and are checked against `max` after each one, so the sum cannot
// wrap first. With max INT32_MAX, "2147483648" throws, "12ab" gives 12 and "-5" gives 0.
uint32_t AnswerNumber(const AnswerNode* node, uint32_t max) {
  if (!node || !node->text) return 0;
  uint64_t value = 0;
  for (const char16_t c : *node->text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    if (value > max) throw AnswerNumberOverflow{};
  }
  return static_cast<uint32_t>(value);
}

uint8_t AnswerFlag(const AnswerNode* node) { return CompareXmlTrue(node) == 0 ? 1 : 0; }

const AnswerNode* FirstBelow(const AnswerNode& node, tstring_view name) {
  // Searching from the first child with its following siblings covers exactly the subtree
  // below the node.
  return CXmlNodeRef(node.firstChild.get()).Find(name, true);
}

const AnswerNode* FirstInAnswer(const AnswerNode& root, tstring_view name) {
  return CXmlNodeRef(&root).Find(name, false);
}

int32_t AnswerCount(const AnswerNode& root) {
  return static_cast<int32_t>(AnswerNumber(FirstInAnswer(root, u"total_results"), INT32_MAX));
}

// The body always succeeds, so the code depends only on the root's name.
ResultCode ReadPlainAnswer(const AnswerNode* root, tstring_view answerName) {
  return ReadAnswer(root, answerName, [](const AnswerNode&) { return rc::kOk; });
}

}  // namespace pelmora
