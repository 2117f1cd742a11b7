// Shared pieces of the data-tree tests: reading a test document, checking a reported message, the
// infos after a save, and random trees for the round-trip properties.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "test_util_print.h"
#include "util/msg/util_msg.h"
#include "util/snk/util_snk.h"
#include "util/snk/util_snk_text.h"
#include "util/snk/util_snk_work.h"

// Reads a document that must be free of errors; a failure prints the reader's messages.
inline kvx_CUtilPtr<kvx_CUtilSnkChunk> kvx_TestSnkRead(std::string_view Text,
                                                       const char* pSource = "doc") {
    // Messages are recorded first and then turned into failures one by one. None of these failures
    // stops the test, so a text that did not read still reaches the caller as a null pointer,
    // which must be checked before use.
    kvx_CUtilMsgHandlerRecord Record;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk = kvx_CUtilSnkText::Read(&Record, pSource, Text);
    for (const kvx_SUtilMsgEntry& Entry : Record.GetEntries())
        ADD_FAILURE() << "unexpected message: " << Entry.m_Msg.GetFormattedWithLocation().GetStr();
    EXPECT_TRUE(pChunk) << "text did not read:\n" << std::string(Text);
    return pChunk;
}

// The one message a check expects: its id, its location (parameter 0) and a part of its formatted
// text.
struct kvx_STestSnkMsg {
    // Id and location must match in full, while the text part need only occur somewhere in the
    // formatted text. The pointers are borrowed, and the text part must not be null because it
    // goes straight to std::string::find.
    const char* m_pId;
    const char* m_pLocation;
    const char* m_pTextPart;
};

// The assertion on the count leaves only this function, so the calling test carries on after a
// failure.
inline void kvx_TestSnkExpectMsg(const kvx_CUtilMsgHandlerRecord& Record,
                                 const kvx_STestSnkMsg& Want) {
    // Gathered before any check, so that a wrong count or id shows everything that was reported.
    std::string All;
    for (const kvx_SUtilMsgEntry& Entry : Record.GetEntries())
        All += std::string("  [") + Entry.m_Msg.GetId().GetStr() + "] " +
               Entry.m_Msg.GetFormattedWithLocation().GetStr() + "\n";
    // Has to be fatal: with no entries, the index 0 below would be out of range.
    ASSERT_EQ(Record.GetCnt(), 1) << "messages:\n" << All;
    const kvx_CUtilMsg& Msg = Record.GetEntries()[0].m_Msg;
    EXPECT_EQ(Msg.GetId(), kvx_CUtilStr(Want.m_pId)) << All;
    EXPECT_EQ(Msg.GetLocation(), kvx_CUtilStr(Want.m_pLocation)) << All;
    std::string Text = Msg.GetFormatted().GetStr();
    EXPECT_NE(Text.find(Want.m_pTextPart), std::string::npos)
        << "text '" << Text << "' lacks '" << Want.m_pTextPart << "'";
}

// Infos of Doc against those of Again (the saved text read anew, which gives every field and chunk
// the line it stands on), object by object.
inline void kvx_TestSnkExpectSameInfos(const kvx_CUtilSnkChunk& Doc,
                                       const kvx_CUtilSnkChunk& Again) {
    // Pairs still to be compared, kept on an explicit stack instead of recursing. The pointers are
    // borrowed from the two trees, which must stay alive and unchanged during the walk.
    std::vector<std::pair<const kvx_CUtilSnkChunk*, const kvx_CUtilSnkChunk*>> Todo{{&Doc, &Again}};
    while (!Todo.empty()) {
        // Copied out by value, since pop_back destroys the element and a reference to it would
        // dangle.
        auto [pDoc, pAgain] = Todo.back();
        Todo.pop_back();
        EXPECT_EQ(pDoc->GetInfo(), pAgain->GetInfo()) << "a chunk";
        // Fields are paired by position, so unequal counts end the whole comparison before an
        // index can run past the shorter side.
        ASSERT_EQ(pDoc->GetFieldCnt(), pAgain->GetFieldCnt());
        for (int Idx = 0; Idx < pDoc->GetFieldCnt(); ++Idx) {
            const kvx_CUtilSnkField& Field = *pDoc->GetFieldAt(Idx);
            // Only the infos are compared; the name merely labels the failure.
            EXPECT_EQ(Field.GetInfo(), pAgain->GetFieldAt(Idx)->GetInfo()) << Field.GetName().GetStr();
            ASSERT_EQ(Field.GetChunkCnt(), pAgain->GetFieldAt(Idx)->GetChunkCnt());
            for (int Elem = 0; Elem < Field.GetChunkCnt(); ++Elem)
                Todo.emplace_back(Field.GetChunkAt(Elem), pAgain->GetFieldAt(Idx)->GetChunkAt(Elem));
        }
    }
}

// Float bits, so that -0.0 and 0.0 differ and NaNs compare alike.
inline std::uint32_t kvx_TestSnkFloatBits(float Val) {
    // Folds every NaN, whatever its sign and payload, into one pattern: 0xFFC00001 also gives
    // 0x7FC00000.
    if (std::isnan(Val))
        return 0x7FC00000u;
    std::uint32_t Bits;
    // Copies the representation, so 0.0f gives 0 and -0.0f gives 0x80000000, although == calls
    // them equal.
    std::memcpy(&Bits, &Val, sizeof Bits);
    return Bits;
}

// Random trees with every type, nesting, odd names and odd values: NULs, quotes, backslashes,
// invalid UTF-8, line breaks, and floats from denormals to infinities.
class kvx_CTestSnkRandomTree {
public:
    // The same seed and the same sequence of calls give the same trees, so a failing seed can be
    // replayed.
    explicit kvx_CTestSnkRandomTree(unsigned Seed) : m_Rng(Seed) {}

    // Depth bounds the recursion with FillValue. Starting from 0, a chunk at depth 4 has at most 2
    // fields but may still hold chunks, and one at depth 5 holds none.
    kvx_CUtilPtr<kvx_CUtilSnkChunk> MakeChunk(int Depth) {
        kvx_CUtilPtr<kvx_CUtilSnkChunk> pChunk(new kvx_CUtilSnkChunk);
        // Pick excludes its bound, so this is 0 to 11 fields, or 0 to 2 deeper down; empty chunks
        // do occur.
        int Cnt = Pick(Depth > 3 ? 3 : 12);
        for (int Idx = 0; Idx < Cnt; ++Idx) {
            kvx_CUtilPtr<kvx_CUtilSnkField> pField(new kvx_CUtilSnkField(MakeName()));
            FillValue(*pField, Depth);
            pChunk->AddField(pField);  // a repeated name is dropped, as in any chunk
        }
        return pChunk;
    }

    float MakeFloat() {
        static const float kSpecial[] = {0.0f,
                                         -0.0f,
                                         1.0f,
                                         -1.0f,
                                         0.1f,
                                         16777216.0f,
                                         1e20f,
                                         std::numeric_limits<float>::denorm_min(),
                                         -std::numeric_limits<float>::denorm_min(),
                                         std::numeric_limits<float>::min(),
                                         std::numeric_limits<float>::max(),
                                         -std::numeric_limits<float>::max(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         std::numeric_limits<float>::quiet_NaN()};
        // About a third of the draws take an edge value, which random bits would seldom hit.
        if (Pick(3) == 0)
            return kSpecial[Pick(int(sizeof kSpecial / sizeof kSpecial[0]))];
        // Any bit pattern: every exponent, denormals and NaNs included.
        std::uint32_t Bits = std::uint32_t(m_Rng());
        float Val;
        std::memcpy(&Val, &Bits, sizeof Val);
        return Val;
    }

    // Joins 0 to 7 pieces, so neighbours can combine: "\xC3" followed by "\x80" forms a valid
    // UTF-8 character, while either alone is invalid.
    kvx_CUtilStr MakeStr() {
        static const char* const kPieces[] = {
            "a",    "Z",    " ",   "\"",    "\\", "\\\"", "\n",       "\t",           "#",
            "=",    "{",    "}",   "[",     "]",  ",",    "\xC3\xA9", "\xE2\x82\xAC", "\xFF",
            "\xC3", "\x80", "\\n", "\\x41", "x"};
        kvx_CUtilStr Str;
        int Len = Pick(8);
        for (int Idx = 0; Idx < Len; ++Idx) {
            // The extra value stands for a NUL, which cannot be a table entry because a C string
            // ends there. Kind 1 is therefore piece 0.
            int Kind = Pick(int(sizeof kPieces / sizeof kPieces[0]) + 1);
            if (Kind == 0)
                Str.AppendChar('\0');
            else
                Str += kPieces[Kind - 1];
        }
        return Str;
    }

private:
    // Gives 0 to Below - 1; Below must be positive, as 0 would divide by zero. The remainder is
    // taken unsigned, so a draw of 4294967295 with Below 12 gives 3, not a negative index.
    int Pick(int Below) { return int(m_Rng() % unsigned(Below)); }

    // A quarter of the names are arbitrary strings, possibly empty. The rest come from a short
    // list, so repeats within a chunk are common.
    kvx_CUtilStr MakeName() {
        static const char* const kNames[] = {"a",      "b",    "name", "x_1",  "a.b", "with-dash",
                                             "9lives", "true", "inf",  "none", "int"};
        if (Pick(4) == 0)
            return MakeStr();
        return kNames[Pick(int(sizeof kNames / sizeof kNames[0]))];
    }

    int MakeInt() {
        static const int kSpecial[] = {0, 1, -1, std::numeric_limits<int>::max(),
                                       std::numeric_limits<int>::min()};
        // The bound 5 is the size of kSpecial and must change with it.
        if (Pick(3) == 0)
            return kSpecial[Pick(5)];
        return int(m_Rng());
    }

    // Kinds 7 and 8 are the ones that recurse into MakeChunk; beyond depth 4 they are out of
    // range, which ends the tree.
    void FillValue(kvx_CUtilSnkField& Field, int Depth) {
        int Kind = Pick(Depth > 4 ? 7 : 9);
        switch (Kind) {
        case 0:
            Field.SetInt(MakeInt());
            break;
        case 1:
            Field.SetFloat(MakeFloat());
            break;
        case 2:
            Field.SetStr(MakeStr());
            break;
        case 3:
            for (int Cnt = Pick(30); Cnt > 0; --Cnt)
                Field.ModIntArr().InsertBack(MakeInt());
            // With a count of 0 the loop never touches the field, so this call is what makes it an
            // empty array.
            Field.ModIntArr();
            break;
        case 4:
            for (int Cnt = Pick(30); Cnt > 0; --Cnt)
                Field.ModFloatArr().InsertBack(MakeFloat());
            Field.ModFloatArr();
            break;
        case 5:
            for (int Cnt = Pick(6); Cnt > 0; --Cnt)
                Field.ModStrArr().InsertBack(MakeStr());
            Field.ModStrArr();
            break;
        case 6:
            break;  // type None
        case 7:
            Field.SetChunk(MakeChunk(Depth + 1));
            break;
        default:
            // Called ahead of the loop for the same reason: the count may be 0.
            Field.ModChunkArr();
            for (int Cnt = Pick(4); Cnt > 0; --Cnt)
                Field.ModChunkArr().InsertBack(MakeChunk(Depth + 1));
            break;
        }
    }

    // Shared by all the Make methods, so adding or reordering a single draw changes everything
    // generated after it for a given seed.
    std::mt19937 m_Rng;
};
