// The host's literal notation for strings: how a byte string is shown and typed in a single-line
// text. See docs/literal-notation.md for the notation itself.
#pragma once

#include "sys/sys_export.h"
#include "util/str/util_str.h"

class KVX_EXPORT kvx_CUtilStrLit {
public:
    // Flags of ExpandStr.
    enum : int {
        // Wrap the result in double quotes and escape the double quote inside, as the chunk text
        // notation writes strings.
        FlagQuote = 1,
    };

    // The value in literal notation. KeepUtf8 true keeps well-formed UTF-8 sequences as they are
    // (so that text in any language reads plainly); false escapes every byte above 0x7E. MaxLen
    // above 0 shortens the result for display to about that many characters, ending in "...";
    // such a text no longer parses back to the value. Parse(ExpandStr(s, b, 0, f)) == s for every
    // byte string s (with FlagQuote, Parse of the text between the quotes).
    static kvx_CUtilStr ExpandStr(const kvx_CUtilStr& Value, bool KeepUtf8, int MaxLen, int Flags);

    // The value a text in literal notation denotes. Never fails: a malformed escape is read as the
    // characters it is made of (a lone backslash at the end stays a backslash, "\q" stays "\q",
    // "\x4" stays "\x4").
    static kvx_CUtilStr Parse(const kvx_CUtilStr& Text);
};
