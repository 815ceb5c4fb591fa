#pragma once
// Between an operation's call wrapper, its answer reader and the interface's output pointers:
// the tree lives only for the operation, and what the reader read is handed out only through the
// outputs the caller gave (a null output pointer takes nothing, and what it would have taken is
// freed here).
#include <cstdint>
#include <list>
#include <memory>

#include "pelmora/answer_reading.h"
#include "pelmora/xml_tree.h"
#include "shared/result_codes.h"
#include "shared/tstring.h"

namespace pelmora {

// Sends the request through `call` (which fills the tree and returns the request step's code)
// and, when the answer was accepted, returns what `read` makes of its tree. The tree is freed on
// return.
template <typename Call, typename Read>
ResultCode CallAndRead(Call&& call, Read&& read) {
  CXmlNodeRef tree;
  const ResultCode code = call(tree);
  if (code != rc::kOk) return code;
  return read(tree.get());
}

template <typename T>
void HandOut(T** out, std::unique_ptr<T> value) {
  if (out) *out = value.release();
}

inline void HandOut(int32_t* out, int32_t value) {
  if (out) *out = value;
}

// A reader step that hands out one record or list (`read(root, std::unique_ptr<T>&)`). What the
// reader leaves (also no record at all) goes to the output when it returns 0.
template <typename T, typename Read>
auto ReadInto(Read read, T** out) {
  return [read, out](const tag_XmlTreeNode* root) {
    std::unique_ptr<T> answer;
    const ResultCode code = read(root, answer);
    if (code == rc::kOk) HandOut(out, std::move(answer));
    return code;
  };
}

// A reader step that hands out a count and a list (`read(root, CountedList<T>&)`), both only when
// the reader returns 0.
template <typename T, typename Read>
auto ReadCountedInto(Read read, int32_t* total, std::list<T>** list) {
  return [read, total, list](const tag_XmlTreeNode* root) {
    CountedList<T> answer;
    const ResultCode code = read(root, answer);
    if (code == rc::kOk) {
      HandOut(total, answer.total);
      HandOut(list, std::move(answer.list));
    }
    return code;
  };
}

// A text argument of the interface: null counts as empty.
inline tstring_view TextArg(const char16_t* text) { return text ? tstring_view(text) : tstring_view(); }

}  // namespace pelmora
