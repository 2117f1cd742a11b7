// The host's 8-bit string: a length-counted byte string that holds any byte, NUL included. It is the
// type of every description and document string. Text is taken as UTF-8 where it is UTF-8, but the
// string itself never interprets its bytes.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "util/base/util_allocator.h"

using kvx_TUtilStdStr = std::basic_string<char, std::char_traits<char>, kvx_CUtilAllocator<char>>;

class kvx_CUtilStr {
public:
    kvx_CUtilStr() = default;
    // From a zero-terminated text; null gives the empty string.
    kvx_CUtilStr(const char* pText) : m_Str(pText ? pText : "") {}
    kvx_CUtilStr(const char* pData, int Len) : m_Str(pData, Len > 0 ? std::size_t(Len) : 0u) {}
    explicit kvx_CUtilStr(std::string_view Text) : m_Str(Text.data(), Text.size()) {}

    bool IsEmpty() const noexcept { return m_Str.empty(); }
    int GetLen() const noexcept { return int(m_Str.size()); }
    // The bytes, always followed by a terminating zero (which is not part of the length).
    const char* GetStr() const noexcept { return m_Str.c_str(); }
    char operator[](int Idx) const noexcept { return m_Str[std::size_t(Idx)]; }
    std::string_view GetView() const noexcept { return {m_Str.data(), m_Str.size()}; }

    // True when Other stands at byte position Pos of this string (an empty Other always matches at
    // a position within 0 ... length).
    bool IsEqualAt(int Pos, const kvx_CUtilStr& Other) const noexcept {
        if (Pos < 0 || std::size_t(Pos) > m_Str.size())
            return false;
        return GetView().substr(std::size_t(Pos), Other.m_Str.size()) == Other.GetView();
    }
    // The part after the first N bytes; the whole string for N <= 0, "" for N >= length.
    kvx_CUtilStr GetTail(int N) const {
        if (N <= 0)
            return *this;
        if (std::size_t(N) >= m_Str.size())
            return {};
        return kvx_CUtilStr(GetView().substr(std::size_t(N)));
    }
    // Bytes Pos ... Pos + Len - 1, clipped to the string.
    kvx_CUtilStr GetSub(int Pos, int Len) const {
        if (Pos < 0)
            Pos = 0;
        if (Len <= 0 || std::size_t(Pos) >= m_Str.size())
            return {};
        return kvx_CUtilStr(GetView().substr(std::size_t(Pos), std::size_t(Len)));
    }
    // Position of the first Ch at or after From; -1 when there is none.
    int Find(char Ch, int From = 0) const noexcept {
        if (From < 0)
            From = 0;
        std::size_t Pos = m_Str.find(Ch, std::size_t(From));
        return Pos == kvx_TUtilStdStr::npos ? -1 : int(Pos);
    }

    kvx_CUtilStr& operator+=(const kvx_CUtilStr& Other) {
        m_Str += Other.m_Str;
        return *this;
    }
    friend kvx_CUtilStr operator+(kvx_CUtilStr Left, const kvx_CUtilStr& Right) {
        Left += Right;
        return Left;
    }
    friend bool operator==(const kvx_CUtilStr& A, const kvx_CUtilStr& B) noexcept {
        return A.m_Str == B.m_Str;
    }
    friend bool operator!=(const kvx_CUtilStr& A, const kvx_CUtilStr& B) noexcept {
        return A.m_Str != B.m_Str;
    }
    // Byte-wise order, bytes taken as unsigned; a prefix sorts first.
    friend bool operator<(const kvx_CUtilStr& A, const kvx_CUtilStr& B) noexcept {
        return A.m_Str < B.m_Str;
    }
    friend bool operator==(const kvx_CUtilStr& A, const char* pB) noexcept {
        return A.GetView() == std::string_view(pB ? pB : "");
    }
    friend bool operator!=(const kvx_CUtilStr& A, const char* pB) noexcept { return !(A == pB); }

    // The underlying standard string, for code that builds strings in bulk.
    const kvx_TUtilStdStr& GetStd() const noexcept { return m_Str; }
    kvx_TUtilStdStr& GetStd() noexcept { return m_Str; }

private:
    kvx_TUtilStdStr m_Str;
};

struct kvx_CUtilStrHash {
    std::size_t operator()(const kvx_CUtilStr& Str) const noexcept {
        return std::hash<std::string_view>()(Str.GetView());
    }
    std::size_t operator()(std::string_view Str) const noexcept {
        return std::hash<std::string_view>()(Str);
    }
};

// A read-only view of a name: the field-name argument of the extractions and accesses. It is made
// from a literal or from a string without copying, and must not outlive what it views.
class kvx_CUtilCoStr {
public:
    kvx_CUtilCoStr(const char* pText) : m_View(pText ? pText : "") {}
    kvx_CUtilCoStr(const kvx_CUtilStr& Str) : m_View(Str.GetView()) {}
    kvx_CUtilCoStr(std::string_view View) : m_View(View) {}
    std::string_view GetView() const noexcept { return m_View; }
    kvx_CUtilStr GetStr() const { return kvx_CUtilStr(m_View); }

private:
    std::string_view m_View;
};

// Builder of strings.
class kvx_CUtilStrBuf {
public:
    kvx_CUtilStrBuf() = default;
    explicit kvx_CUtilStrBuf(const kvx_CUtilStr& Start) : m_Str(Start) {}

    void Append(const kvx_CUtilStr& Str) { m_Str += Str; }
    void Append(const char* pData, int Len) {
        if (Len > 0)
            m_Str.GetStd().append(pData, std::size_t(Len));
    }
    void Append(std::string_view View) { m_Str.GetStd().append(View.data(), View.size()); }
    void AppendChar(char Ch) { m_Str.GetStd().push_back(Ch); }
    // Replaces every occurrence of Pattern, scanning left to right without overlaps; returns the
    // number replaced. An empty Pattern replaces nothing.
    int Replace(const kvx_CUtilStr& Pattern, const kvx_CUtilStr& Replacement);
    bool IsEmpty() const noexcept { return m_Str.IsEmpty(); }
    int GetLen() const noexcept { return m_Str.GetLen(); }
    void Clear() noexcept { m_Str.GetStd().clear(); }
    const kvx_CUtilStr& GetStr() const noexcept { return m_Str; }
    operator const kvx_CUtilStr&() const noexcept { return m_Str; }

private:
    kvx_CUtilStr m_Str;
};

inline int kvx_CUtilStrBuf::Replace(const kvx_CUtilStr& Pattern, const kvx_CUtilStr& Replacement) {
    if (Pattern.IsEmpty())
        return 0;
    kvx_TUtilStdStr& Str = m_Str.GetStd();
    int Count = 0;
    std::size_t Pos = 0;
    while ((Pos = Str.find(Pattern.GetStr(), Pos, std::size_t(Pattern.GetLen()))) !=
           kvx_TUtilStdStr::npos) {
        Str.replace(Pos, std::size_t(Pattern.GetLen()), Replacement.GetStr(),
                    std::size_t(Replacement.GetLen()));
        Pos += std::size_t(Replacement.GetLen());
        ++Count;
    }
    return Count;
}
