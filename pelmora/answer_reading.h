#pragma once
// What every open-platform answer reader shares: the check of the answer's root, the element
// readers (texts, unsigned decimal numbers, "true" flags), the lookups of elements below a node,
// the count of "total_results" and the table-driven filling of a record from an element's
// children.
//
// A reader is a pure function from an accepted answer tree to its outputs. It writes its outputs
// only when it returns 0, so a refused answer leaves them exactly as the caller set them.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <variant>

#include "pelmora/xml_tree.h"
#include "shared/result_codes.h"
#include "shared/tstring.h"

namespace pelmora {

using AnswerNode = tag_XmlTreeNode;

// Thrown by a number reader when the digits do not fit the field they go to. The answer is then
// malformed as a whole: a wrapped or cut value would be taken for real data.
struct AnswerNumberOverflow {};

// The node's text; empty when the node or its text is missing.
tstring AnswerText(const AnswerNode* node);
// The same text with its HTML entities decoded.
tstring AnswerDecodedText(const AnswerNode* node);
// The node's text as an unsigned decimal number, read up to the first non-digit; 0 when the node
// or its text is missing or empty. Throws AnswerNumberOverflow above `max`.
uint32_t AnswerNumber(const AnswerNode* node, uint32_t max = UINT32_MAX);
// 1 exactly when the node's text is "true", else 0.
uint8_t AnswerFlag(const AnswerNode* node);

// The first element of that name in the subtree below `node` (the node itself not included),
// depth first in document order; null when there is none.
const AnswerNode* FirstBelow(const AnswerNode& node, tstring_view name);
// The first element of that name anywhere in the answer, the root included.
const AnswerNode* FirstInAnswer(const AnswerNode& root, tstring_view name);

// The number of the first "total_results" of the answer, 0 when there is none. The count
// outputs are signed 32-bit, so a larger number is an overflow.
int32_t AnswerCount(const AnswerNode& root);

// ---- Filling a record from an element's children ------------------------------------------

template <typename R>
struct DecodedTextField {
  tstring R::*member;
};

// A child that needs more than one plain value (a nested element, a list).
template <typename R>
using ChildReader = void (*)(R& record, const AnswerNode& child);

// One child name and where its value goes: a text, a text with its HTML entities decoded, an
// unsigned number, a flag, or a reader of its own.
template <typename R>
struct FieldRule {
  tstring_view name;
  std::variant<tstring R::*, DecodedTextField<R>, uint32_t R::*, uint8_t R::*, ChildReader<R>> target;
};

// Walks the element's children in answer order; each child goes to the first rule of its name
// (names compared case-sensitively) and children that no rule names are skipped. A name met twice
// gives a text or number its later value, and a list the entries of both.
template <typename R, size_t N>
void ReadFields(R& record, const AnswerNode& element, const FieldRule<R> (&rules)[N]) {
  for (const AnswerNode* child = element.firstChild.get(); child; child = child->nextSibling.get()) {
    for (const FieldRule<R>& rule : rules) {
      if (child->name != rule.name) continue;
      if (auto text = std::get_if<tstring R::*>(&rule.target)) {
        record.*(*text) = AnswerText(child);
      } else if (auto decoded = std::get_if<DecodedTextField<R>>(&rule.target)) {
        record.*(decoded->member) = AnswerDecodedText(child);
      } else if (auto number = std::get_if<uint32_t R::*>(&rule.target)) {
        record.*(*number) = AnswerNumber(child);
      } else if (auto flag = std::get_if<uint8_t R::*>(&rule.target)) {
        record.*(*flag) = AnswerFlag(child);
      } else if (auto reader = std::get_if<ChildReader<R>>(&rule.target)) {
        (*reader)(record, *child);
      }
      break;
    }
  }
}

// "location": the first "state" and the first "city" below it.
template <typename R>
void ReadStateAndCity(R& record, const AnswerNode& location) {
  record.location_state = AnswerText(FirstBelow(location, u"state"));
  record.location_city = AnswerText(FirstBelow(location, u"city"));
}

// A fresh record filled from the element's children.
template <typename R, size_t N>
R ReadRecord(const AnswerNode& element, const FieldRule<R> (&rules)[N]) {
  R record;
  ReadFields(record, element, rules);
  return record;
}

// A reader of one element into a fresh record by the rules (the rules must outlive it).
template <typename R, size_t N>
auto RecordReader(const FieldRule<R> (&rules)[N]) {
  return [&rules](const AnswerNode& element) { return ReadRecord(element, rules); };
}

// One record per child of the container, whatever the child's name, in answer order; nothing for
// a null container.
template <typename R, typename Read>
void AppendEveryChild(std::list<R>& list, const AnswerNode* container, Read&& read) {
  if (!container) return;
  for (const AnswerNode* child = container->firstChild.get(); child; child = child->nextSibling.get())
    list.push_back(read(*child));
}

// One record per child of the container with exactly that name.
template <typename R, typename Read>
void AppendNamedChildren(std::list<R>& list, const AnswerNode* container, tstring_view name, Read&& read) {
  if (!container) return;
  for (const AnswerNode* child = container->firstChild.get(); child; child = child->nextSibling.get())
    if (child->name == name) list.push_back(read(*child));
}

// ---- The frame of every reader ---------------------------------------------------------------

// Accepts the answer when its root is named `answerName` and runs `body` on the root; `body`
// returns the reader's code. A root of another name, or a number that overflows its field, gives
// 0x81010101.
template <typename Body>
ResultCode ReadAnswer(const AnswerNode* root, tstring_view answerName, Body&& body) {
  if (!root || root->name != answerName) return rc::kBadAnswer;
  try {
    return body(*root);
  } catch (const AnswerNumberOverflow&) {
    return rc::kBadAnswer;
  }
}

template <typename T>
using AnswerList = std::unique_ptr<std::list<T>>;

// A list answer with its "total_results".
template <typename T>
struct CountedList {
  int32_t total = 0;
  AnswerList<T> list;
};

// An answer of one list that is always created: the children named `child` of the first
// `container` of the answer, an empty list when the container is missing.
template <typename R, typename Read>
ResultCode ReadNamedChildrenAnswer(const AnswerNode* root, tstring_view answerName, tstring_view container,
                                   tstring_view child, Read&& read, AnswerList<R>& out) {
  return ReadAnswer(root, answerName, [&](const AnswerNode& answer) {
    auto list = std::make_unique<std::list<R>>();
    AppendNamedChildren(*list, FirstInAnswer(answer, container), child, read);
    out = std::move(list);
    return rc::kOk;
  });
}

// The same with the answer's "total_results" beside the list.
template <typename R, typename Read>
ResultCode ReadCountedNamedChildrenAnswer(const AnswerNode* root, tstring_view answerName, tstring_view container,
                                          tstring_view child, Read&& read, CountedList<R>& out) {
  return ReadAnswer(root, answerName, [&](const AnswerNode& answer) {
    CountedList<R> counted;
    counted.total = AnswerCount(answer);
    counted.list = std::make_unique<std::list<R>>();
    AppendNamedChildren(*counted.list, FirstInAnswer(answer, container), child, read);
    out = std::move(counted);
    return rc::kOk;
  });
}

// An answer of one list that exists only when its container does: every child of the first
// `container` of the answer, whatever its name; no list without the container.
template <typename R, typename Read>
ResultCode ReadEveryChildAnswer(const AnswerNode* root, tstring_view answerName, tstring_view container,
                                Read&& read, AnswerList<R>& out) {
  return ReadAnswer(root, answerName, [&](const AnswerNode& answer) {
    const AnswerNode* element = FirstInAnswer(answer, container);
    AnswerList<R> list;
    if (element) {
      list = std::make_unique<std::list<R>>();
      AppendEveryChild(*list, element, read);
    }
    out = std::move(list);
    return rc::kOk;
  });
}

// An answer of one record read from the first `element` of the answer; 0x81010102 and no record
// when the element is missing.
template <typename R, typename Read>
ResultCode ReadRecordAnswer(const AnswerNode* root, tstring_view answerName, tstring_view element, Read&& read,
                            std::unique_ptr<R>& out) {
  return ReadAnswer(root, answerName, [&](const AnswerNode& answer) {
    const AnswerNode* found = FirstInAnswer(answer, element);
    if (!found) return rc::kServiceError;
    out = std::make_unique<R>(read(*found));
    return rc::kOk;
  });
}

// Checks only the root: the answers of the listing and shop-window operations carry nothing else
// the caller needs.
ResultCode ReadPlainAnswer(const AnswerNode* root, tstring_view answerName);

}  // namespace pelmora
