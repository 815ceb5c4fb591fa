/*
 * Expands a printf-style pattern into UTF-16 text, taking its arguments in order from a prebuilt
 * list of FormatArg. FormatV scans the pattern once. Each "%" is parsed into a Spec holding flags,
 * width and precision, and length modifiers are skipped. The conversion character then decides how
 * the next argument becomes a body text, and Pad lays that body into the output at the requested
 * width. Star widths and precisions take their arguments through the same running index, ahead of
 * the value they apply to. Floating conversions go through snprintf with a rebuilt narrow pattern
 * and are widened back.
 */
#include "platform/format.h"

#include <cstdio>

namespace platform {
namespace {

// One conversion's parsed flags; width and precision stay -1 when the pattern gives none, and
// every check below treats a negative value as unset.
struct Spec {
  bool left = false, zero = false, plus = false, space = false, alt = false;
  int width = -1;
  int precision = -1;
};

// Appends body padded to spec.width. When the body is already that wide it goes in unchanged.
// Otherwise "-" puts spaces after it, and "0" on a number puts zeros after its sign or prefix; "-"
// wins over "0". In every other case spaces go before it. Example: body "-42", width 6 and the
// zero flag give prefix 1 and fill 3, so "-00042".
void Pad(std::u16string& out, std::u16string_view body, const Spec& spec, bool numeric) {
  const int len = static_cast<int>(body.size());
  if (spec.width <= len) {
    out.append(body);
    return;
  }
  const size_t fill = static_cast<size_t>(spec.width - len);
  if (spec.left) {
    out.append(body);
    out.append(fill, u' ');
  } else if (spec.zero && numeric) {
    // Zeros go after a sign or a 0x prefix.
    size_t prefix = 0;
    // The sign comes first, then a 0x or 0X right after it joins the prefix: "0x1f" at width 6
    // becomes "0x001f".
    if (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) prefix = 1;
    if (body.size() >= prefix + 2 && body[prefix] == u'0' &&
        (body[prefix + 1] == u'x' || body[prefix + 1] == u'X'))
      prefix += 2;
    out.append(body.substr(0, prefix));
    out.append(fill, u'0');
    out.append(body.substr(prefix));
  } else {
    out.append(fill, u' ');
    out.append(body);
  }
}

// Texts and pointers have no numeric value: a number conversion prints nothing for them.
bool IsNumber(const FormatArg& arg) {
  return arg.kind == FormatArg::Kind::kSigned || arg.kind == FormatArg::Kind::kUnsigned ||
         arg.kind == FormatArg::Kind::kDouble;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Prepends v % base until v is 0, so the most significant digit ends up first; the do-while makes
// 0 print as "0". Example: 255 in base 16 gives "f", then "ff". The base must not exceed 16, the
// size of the digit set.
std::u16string Digits(uint64_t v, unsigned base, bool upper) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string s;
  do {
    s.insert(s.begin(), static_cast<char16_t>(set[v % base]));
    v /= base;
  } while (v);
  return s;
}

}  // namespace

std::u16string FormatV(std::u16string_view pattern, const std::vector<FormatArg>& args) {
  std::u16string out;
  out.reserve(pattern.size() + 16 * args.size());
  size_t next = 0;
  // Hands out the next argument and advances; once the list is used up it returns null, so surplus
  // conversions print nothing.
  auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };
  // Reads a "*" value. A missing argument gives 0, and so does a double or a text, because their u
  // member keeps its default 0.
  auto takeInt = [&]() -> int {
    const FormatArg* a = take();
    if (!a) return 0;
    return a->kind == FormatArg::Kind::kSigned ? static_cast<int>(a->i) : static_cast<int>(a->u);
  };

  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    // A lone "%" at the end of the pattern is copied as it stands.
    if (i + 1 >= pattern.size()) {
      out.push_back(c);
      break;
    }
    if (pattern[i + 1] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    // Kept so that an incomplete or unknown conversion can be copied back verbatim.
    const size_t start = i;
    Spec spec;
    ++i;
    for (; i < pattern.size(); ++i) {
      char16_t f = pattern[i];
      if (f == u'-') spec.left = true;
      else if (f == u'0') spec.zero = true;
      else if (f == u'+') spec.plus = true;
      else if (f == u' ') spec.space = true;
      else if (f == u'#') spec.alt = true;
      else break;
    }
    if (i < pattern.size() && pattern[i] == u'*') {
      spec.width = takeInt();
      // As in C, a negative star width means left alignment: an argument of -5 gives width 5 with
      // the "-" flag.
      if (spec.width < 0) {
        spec.left = true;
        spec.width = -spec.width;
      }
      ++i;
    } else {
      while (i < pattern.size() && pattern[i] >= u'0' && pattern[i] <= u'9') {
        // The first digit replaces the unset -1: "12" gives 1, then 12.
        spec.width = (spec.width < 0 ? 0 : spec.width * 10) + (pattern[i] - u'0');
        ++i;
      }
    }
    if (i < pattern.size() && pattern[i] == u'.') {
      ++i;
      // A bare "." means precision 0.
      spec.precision = 0;
      if (i < pattern.size() && pattern[i] == u'*') {
        spec.precision = takeInt();
        ++i;
      } else {
        while (i < pattern.size() && pattern[i] >= u'0' && pattern[i] <= u'9') {
          spec.precision = spec.precision * 10 + (pattern[i] - u'0');
          ++i;
        }
      }
    }
    // Length modifiers carry no meaning: the argument's own type decides the width.
    while (i < pattern.size()) {
      char16_t m = pattern[i];
      if (m == u'h' || m == u'l' || m == u'z' || m == u'j' || m == u't' || m == u'L' || m == u'q') {
        ++i;
      } else if (m == u'I' && pattern.substr(i, 3) == u"I64") {
        i += 3;
      } else if (m == u'I' && pattern.substr(i, 3) == u"I32") {
        i += 3;
      } else {
        break;
      }
    }
    // The pattern ended inside a conversion, so the text from its "%" is copied unchanged and no
    // argument is consumed.
    if (i >= pattern.size()) {
      out.append(pattern.substr(start));
      break;
    }
    const char16_t conv = pattern[i];
    const FormatArg* arg = take();
    // With no argument left, the whole conversion prints nothing and scanning goes on after it.
    if (!arg) continue;
    std::u16string body;
    switch (conv) {
      case u'd':
      case u'i': {
        if (!IsNumber(*arg)) break;  // a text for a number prints nothing rather than a made-up value
        int64_t v = arg->kind == FormatArg::Kind::kSigned ? arg->i : static_cast<int64_t>(arg->u);
        if (arg->kind == FormatArg::Kind::kDouble) v = static_cast<int64_t>(arg->d);
        const bool neg = v < 0;
        // The magnitude is negated in unsigned arithmetic, so the most negative int64_t becomes
        // 2^63 without signed overflow.
        const uint64_t mag = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        body = Digits(mag, 10, false);
        // Precision sets a minimum digit count before the sign is added: "%.3d" of -7 gives "007",
        // then "-007".
        if (spec.precision >= 0 && static_cast<int>(body.size()) < spec.precision)
          body.insert(0, static_cast<size_t>(spec.precision) - body.size(), u'0');
        if (neg) body.insert(body.begin(), u'-');
        else if (spec.plus) body.insert(body.begin(), u'+');
        else if (spec.space) body.insert(body.begin(), u' ');
        // Zero padding applies only without a precision, as in C.
        Pad(out, body, spec, spec.precision < 0);
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        if (!IsNumber(*arg)) break;
        uint64_t v = arg->kind == FormatArg::Kind::kUnsigned ? arg->u : static_cast<uint64_t>(arg->i);
        // A negative 32-bit value printed with %x or %u reads as its 32-bit pattern, as in C.
        if (arg->kind == FormatArg::Kind::kSigned && arg->i < 0 && !arg->wide)
          v = static_cast<uint32_t>(arg->i);
        const unsigned base = conv == u'o' ? 8 : conv == u'u' ? 10 : 16;
        body = Digits(v, base, conv == u'X');
        if (spec.precision >= 0 && static_cast<int>(body.size()) < spec.precision)
          body.insert(0, static_cast<size_t>(spec.precision) - body.size(), u'0');
        // The prefix goes on after the precision zeros, and only for a nonzero hex value.
        if (spec.alt && v != 0 && base == 16) body.insert(0, conv == u'X' ? u"0X" : u"0x");
        Pad(out, body, spec, spec.precision < 0);
        break;
      }
      case u'c': {
        // Only integer kinds yield a character; any other kind leaves the body empty, though it is
        // still padded to the width.
        if (arg->kind == FormatArg::Kind::kSigned) body.push_back(static_cast<char16_t>(arg->i));
        else if (arg->kind == FormatArg::Kind::kUnsigned) body.push_back(static_cast<char16_t>(arg->u));
        Pad(out, body, spec, false);
        break;
      }
      case u's':
      case u'S': {
        if (arg->kind == FormatArg::Kind::kText) body.assign(arg->text);
        else if (arg->kind == FormatArg::Kind::kNarrowText) body.assign(arg->narrow.begin(), arg->narrow.end());
        // Precision cuts the text to that many UTF-16 code units; a narrow text was copied one
        // byte to each unit.
        if (spec.precision >= 0 && static_cast<int>(body.size()) > spec.precision)
          body.resize(static_cast<size_t>(spec.precision));
        Pad(out, body, spec, false);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        if (!IsNumber(*arg)) break;
        double v = arg->kind == FormatArg::Kind::kDouble ? arg->d
                   : arg->kind == FormatArg::Kind::kSigned ? static_cast<double>(arg->i)
                                                            : static_cast<double>(arg->u);
        // Width and the "0" and "-" flags stay out of this pattern; Pad applies them afterwards,
        // so zeros still land after the sign.
        std::string fmt = "%";
        if (spec.plus) fmt += '+';
        if (spec.space) fmt += ' ';
        if (spec.alt) fmt += '#';
        if (spec.precision >= 0) fmt += "." + std::to_string(spec.precision);
        fmt += static_cast<char>(conv);
        char buf[512];
        std::snprintf(buf, sizeof buf, fmt.c_str(), v);
        Pad(out, Widen(buf), spec, true);
        break;
      }
      case u'p': {
        if (arg->kind != FormatArg::Kind::kPointer) break;
        // Lower-case hex after "0x", with no fixed digit count.
        body = u"0x" + Digits(reinterpret_cast<uintptr_t>(arg->p), 16, false);
        Pad(out, body, spec, false);
        break;
      }
      default:
        // Unknown conversion: keep the pattern text as it stands.
        out.append(pattern.substr(start, i - start + 1));
        // Gives back the argument taken for this conversion, so the next conversion gets it;
        // arguments read for "*" stay consumed.
        --next;
        break;
    }
  }
  return out;
}

}  // namespace platform
