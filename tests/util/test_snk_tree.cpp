// Tests of the data tree itself: infos, field values and their array views, and chunks with their
// name index.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sys/sys_alloc.h"
#include "test_snk_util.h"
#include "util/snk/util_snk.h"
#include "util/snk/util_snk_slots.h"
#include "util/snk/util_snk_work.h"

namespace {

using kvx_TChunkPtr = kvx_CUtilPtr<kvx_CUtilSnkChunk>;
using kvx_TFieldPtr = kvx_CUtilPtr<kvx_CUtilSnkField>;

kvx_TFieldPtr NewField(const char* pName) {
    return kvx_TFieldPtr(new kvx_CUtilSnkField(pName));
}

kvx_CUtilPtr<kvx_CUtilSnkSource> Source(const char* pText) {
    return new kvx_CUtilSnkSource(pText);
}

// ----- infos

TEST(SnkInfo, TextFormsAndMatching) {
    struct SCase {
        const char* m_pLabel;
        kvx_CUtilSnkInfo m_Info;
        const char* m_pText;
        bool m_Empty;
    } const kCases[] = {
        {"source and line", kvx_CUtilSnkInfo(Source("a/b.kvx"), 12), "a/b.kvx:12", false},
        {"line 0 gives the source alone", kvx_CUtilSnkInfo(Source("a/b.kvx"), 0), "a/b.kvx", false},
        {"text kept as it is", kvx_CUtilSnkInfo(kvx_CUtilStr("desc:3")), "desc:3", false},
        {"default", kvx_CUtilSnkInfo(), "", true},
        {"empty text", kvx_CUtilSnkInfo(kvx_CUtilStr("")), "", true},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        EXPECT_EQ(Case.m_Info.GetText(), kvx_CUtilStr(Case.m_pText));
        EXPECT_TRUE(Case.m_Info.IsText(Case.m_pText));
        EXPECT_EQ(Case.m_Info.IsEmpty(), Case.m_Empty);
    }
}

// Checks that IsText matches the text form exactly, without building it.
TEST(SnkInfo, IsTextRejectsNearMisses) {
    kvx_CUtilSnkInfo Info(Source("f.kvx"), 7);
    for (const char* pText :
         {"f.kvx", "f.kvx:", "f.kvx:07", "f.kvx:70", "f.kvx:7 ", "g.kvx:7", "f.kv:7", ":7", ""}) {
        SCOPED_TRACE(pText);
        EXPECT_FALSE(Info.IsText(pText));
    }
    EXPECT_TRUE(Info.IsText("f.kvx:7"));
}

TEST(SnkInfo, FieldsShareOneSource) {
    auto pSource = Source("shared");
    kvx_TFieldPtr pA = NewField("a"), pB = NewField("b");
    pA->SetInfo(kvx_CUtilSnkInfo(pSource, 1));
    pB->SetInfo(kvx_CUtilSnkInfo(pSource, 2));
    EXPECT_EQ(pA->GetInfoRef().GetSource().Get(), pB->GetInfoRef().GetSource().Get());
    EXPECT_EQ(pB->GetInfo(), kvx_CUtilStr("shared:2"));
}

// A field or a chunk keeps its info and its span apart, whichever sources they name: the same one
// (as read), two different ones (after a save the infos name the saved file), or one of them none.
template <class T>
void CheckInfoAndSpanApart(T& Object) {
    auto pRead = Source("read.kvx"), pSaved = Source("saved.kvx");
    struct SStep {
        const char* m_pLabel;
        kvx_CUtilSnkSource* m_pInfo;  // the info's source after the step
        int m_Line;
        kvx_CUtilSnkSource* m_pSpan;  // the span's source after the step
        std::uint32_t m_Begin, m_End;
        bool m_SetsSpan;              // the step sets the span, not the info
    } const kSteps[] = {
        {"info alone", pRead.Get(), 3, nullptr, 0, 0, false},
        {"span of the same source", pRead.Get(), 3, pRead.Get(), 10, 20, true},
        {"info of another source", pSaved.Get(), 4, pRead.Get(), 10, 20, false},
        {"span moves", pSaved.Get(), 4, pRead.Get(), 30, 45, true},
        {"span gone", pSaved.Get(), 4, nullptr, 0, 0, true},
        {"span of the info's source", pSaved.Get(), 4, pSaved.Get(), 1, 2, true},
        {"info gone, its line kept", nullptr, 9, pSaved.Get(), 1, 2, false},
        {"span back in the text read", nullptr, 9, pRead.Get(), 5, 6, true},
        {"both again", pRead.Get(), 1, pRead.Get(), 5, 6, false},
    };
    for (const SStep& Step : kSteps) {
        SCOPED_TRACE(Step.m_pLabel);
        if (Step.m_SetsSpan)
            Object.SetSpan({Step.m_pSpan, Step.m_Begin, Step.m_End});
        else
            Object.SetInfo(kvx_CUtilSnkInfo(Step.m_pInfo, Step.m_Line));
        const kvx_CUtilSnkInfo Info = Object.GetInfoRef();
        const kvx_SUtilSnkSpan Span = Object.GetSpan();
        EXPECT_EQ(Info.GetSource().Get(), Step.m_pInfo);
        EXPECT_EQ(Info.GetLine(), Step.m_Line);
        EXPECT_EQ(Span.m_pSource.Get(), Step.m_pSpan);
        EXPECT_EQ(Span.m_Begin, Step.m_Begin);
        EXPECT_EQ(Span.m_End, Step.m_End);
    }
}

TEST(SnkInfo, InfoAndSpanChangeApart) {
    const long long LiveBefore = kvx_SysLiveAllocCount();
    {
        kvx_TFieldPtr pField = NewField("f");
        CheckInfoAndSpanApart(*pField);
        kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
        CheckInfoAndSpanApart(*pChunk);
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// After a save every field names the saved file while its span still points into the text read:
// the fields share what holds the two sources, so that a document pays for the pair once (the
// origin and its entry in the read text's list; beside them the read text's one list of the
// fields whose info was set).
TEST(SnkInfo, FieldsOfTwoSourcesShareThePair) {
    auto pRead = Source("read.kvx"), pSaved = Source("saved.kvx");
    std::vector<kvx_TFieldPtr> Fields;
    for (int Idx = 0; Idx < 100; ++Idx) {
        Fields.push_back(NewField("f"));
        Fields.back()->SetSpan({pRead, std::uint32_t(Idx), std::uint32_t(Idx + 1)});
    }
    const long long LiveBefore = kvx_SysLiveAllocCount();
    for (int Idx = 0; Idx < 100; ++Idx)
        Fields[std::size_t(Idx)]->SetInfo(kvx_CUtilSnkInfo(pSaved, Idx + 1));
    EXPECT_LE(kvx_SysLiveAllocCount() - LiveBefore, 3);
    EXPECT_EQ(Fields[42]->GetInfo(), kvx_CUtilStr("saved.kvx:43"));
    EXPECT_EQ(Fields[42]->GetSpan().m_pSource.Get(), pRead.Get());
}

// The info and span of the top chunk, "a", "sub", sub's chunk and "b" of a document read from
// kPlacesText, as "<info> [<span's text>]".
constexpr const char* kPlacesText = "a = 1\r\nsub =\n{\n  b = \"two\"\n}\n";

std::vector<std::string> PlacesOf(const kvx_CUtilSnkChunk& Doc) {
    const kvx_CUtilSnkField& Sub = *Doc.FindField("sub");
    auto Of = [](const auto& Object) {
        return std::string(Object.GetInfo().GetStr()) + " [" +
               std::string(Object.GetSpan().GetText()) + "]";
    };
    return {Of(Doc), Of(*Doc.FindField("a")), Of(Sub), Of(*Sub.GetChunk()),
            Of(*Sub.GetChunk()->FindField("b"))};
}

// What is read keeps its place in the form as read, which takes no memory of its own; a copy
// takes a record that the copies of that copy share until one of them changes, and an info or a
// span set on what was read gives it one. Every object keeps its own info and span through it all.
TEST(SnkInfo, PlacesOfCopiesAndOfWhatWasReadStayApart) {
    const std::vector<std::string> kRead = {
        std::string("doc:1 [") + kPlacesText + "]", "doc:1 [a = 1]",
        "doc:2 [sub =\n{\n  b = \"two\"\n}]", "doc:3 [\n  b = \"two\"\n]", "doc:4 [b = \"two\"]"};
    const long long LiveBefore = kvx_SysLiveAllocCount();
    {
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(kPlacesText, "doc");
        ASSERT_TRUE(pDoc);
        EXPECT_EQ(PlacesOf(*pDoc), kRead);
        kvx_CUtilSnkSource* pSource = pDoc->GetSpan().m_pSource.Get();

        const std::size_t Records = kvx_CUtilSnkPlace::GetRecordCnt();
        kvx_TChunkPtr pCopy = kvx_CUtilSnkWork::CloneChunk(pDoc.Get());
        EXPECT_EQ(kvx_CUtilSnkPlace::GetRecordCnt(), Records + 5) << "one for each object copied";
        kvx_TChunkPtr pCopy2 = kvx_CUtilSnkWork::CloneChunk(pCopy.Get());
        EXPECT_EQ(kvx_CUtilSnkPlace::GetRecordCnt(), Records + 5) << "shared by the copy's copy";
        EXPECT_EQ(PlacesOf(*pCopy), kRead);
        EXPECT_EQ(PlacesOf(*pCopy2), kRead);

        // A change of one copy leaves the other, which shared its records.
        kvx_CUtilSnkChunk& Sub2 = *pCopy2->FindField("sub")->GetChunk();
        Sub2.FindField("b")->SetInfo(kvx_CUtilSnkInfo(Source("elsewhere"), 7));
        pCopy->FindField("sub")->GetChunk()->SetSpan({pSource, 0, 5});
        std::vector<std::string> Want2 = kRead, Want1 = kRead;
        Want2[4] = "elsewhere:7 [b = \"two\"]";
        Want1[3] = "doc:3 [a = 1]";
        EXPECT_EQ(PlacesOf(*pCopy2), Want2);
        EXPECT_EQ(PlacesOf(*pCopy), Want1);

        // What was read takes the place of another object read with it as it is; an info and a
        // span set on it are its own.
        long long Live = kvx_SysLiveAllocCount();
        pDoc->FindField("sub")->SetPlaceAs(*pDoc->FindField("a"));
        EXPECT_EQ(kvx_SysLiveAllocCount(), Live) << "both as read";
        kvx_CUtilSnkField& A = *pDoc->FindField("a");
        A.SetInfo(kvx_CUtilSnkInfo(pSource, 9));
        EXPECT_TRUE(A.GetPlace().IsInfoAsRead());
        EXPECT_EQ(A.GetPlace().GetLineAsSet(), 9);
        kvx_CUtilPtr<kvx_CUtilSnkSource> pOther(
            new kvx_CUtilSnkSource("other", std::string_view("xyz")));
        kvx_CUtilSnkField& B = *pDoc->FindField("sub")->GetChunk()->FindField("b");
        B.SetSpan({pOther, 1, 3});
        EXPECT_FALSE(B.GetPlace().IsInfoAsRead());
        std::vector<std::string> Want = kRead;
        Want[1] = "doc:9 [a = 1]";
        Want[2] = "doc:1 [a = 1]";
        Want[4] = "doc:4 [yz]";
        EXPECT_EQ(PlacesOf(*pDoc), Want);
        EXPECT_EQ(PlacesOf(*pCopy), Want1) << "the copies keep theirs";

        // A span beyond the positions of the form as read, made by a program, and its copy.
        kvx_TFieldPtr pFar = NewField("far");
        pFar->SetSpan({pSource, 3000000000u, 4000000000u});
        pFar->SetInfo(kvx_CUtilSnkInfo(pSource, 2));
        kvx_TFieldPtr pFarCopy = NewField("far");
        pFarCopy->SetPlaceAs(*pFar);
        for (const kvx_TFieldPtr& pField : {pFar, pFarCopy}) {
            EXPECT_EQ(pField->GetSpan().m_Begin, 3000000000u);
            EXPECT_EQ(pField->GetSpan().m_End, 4000000000u);
            EXPECT_EQ(pField->GetInfo(), kvx_CUtilStr("doc:2"));
        }
        // Nothing set on a field made by a program costs nothing.
        Live = kvx_SysLiveAllocCount();
        kvx_TFieldPtr pPlain = NewField("plain");
        pPlain->SetInfo(kvx_CUtilSnkInfo());
        pPlain->SetSpan({});
        pPlain->SetPlaceAs(*NewField("none"));
        EXPECT_EQ(kvx_SysLiveAllocCount() - Live, 2) << "the field and its name";
        EXPECT_EQ(pPlain->GetInfo(), kvx_CUtilStr(""));
        EXPECT_FALSE(pPlain->GetSpan().IsSet());
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// Records of places come from pages that serve every thread and go back with their last record:
// threads make places and let them go in turns, each place keeps its own, and nothing stays.
TEST(SnkInfo, RecordsOfPlacesOnThreadsGoBack) {
    constexpr int kThreadCnt = 4;
    constexpr int kFieldCnt = 3000;  // records for several pages on each thread
    const long long LiveBefore = kvx_SysLiveAllocCount();
    const std::size_t RecordsBefore = kvx_CUtilSnkPlace::GetRecordCnt();
    {
        std::atomic<int> Wrong{0};
        std::vector<std::thread> Threads;
        for (int Thread = 0; Thread < kThreadCnt; ++Thread)
            Threads.emplace_back([&, Thread] {
                kvx_CUtilPtr<kvx_CUtilSnkSource> pSource = Source(std::to_string(Thread).c_str());
                std::vector<kvx_TFieldPtr> Fields;
                for (int Round = 0; Round < 3; ++Round) {
                    for (int Idx = 0; Idx < kFieldCnt; ++Idx) {
                        Fields.push_back(NewField("f"));
                        Fields.back()->SetInfo(kvx_CUtilSnkInfo(pSource, Idx + 1));
                    }
                    // Every other one goes, and the rest are checked.
                    for (std::size_t Idx = 0; Idx < Fields.size(); Idx += 2)
                        Fields[Idx] = nullptr;
                    for (std::size_t Idx = 1; Idx < Fields.size(); Idx += 2)
                        if (Fields[Idx]->GetInfoRef().GetLine() != int(Idx % kFieldCnt) + 1 ||
                            Fields[Idx]->GetInfoRef().GetSource() != pSource)
                            ++Wrong;
                    Fields.clear();
                }
            });
        for (std::thread& Thread : Threads)
            Thread.join();
        EXPECT_EQ(Wrong.load(), 0);
    }
    EXPECT_EQ(kvx_CUtilSnkPlace::GetRecordCnt(), RecordsBefore);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// Places name their sources and origins by slots of one table of the process. More of them than
// the table's first page holds (each field here has a source of its own and an origin of it with
// the span's source), given back and taken again, each place still names its own.
TEST(SnkInfo, ManySourcesKeepTheirOwnPlaces) {
    constexpr int kCnt = 6000;
    const long long LiveBefore = kvx_SysLiveAllocCount();
    {
        auto pRead = Source("read.kvx");
        std::vector<kvx_TFieldPtr> Fields(kCnt);
        auto Give = [&](int Idx, const std::string& Info) {
            kvx_TFieldPtr pField = NewField("f");
            pField->SetSpan({pRead, std::uint32_t(Idx), std::uint32_t(Idx + 1)});
            pField->SetInfo(kvx_CUtilStr(Info.c_str()));
            Fields[std::size_t(Idx)] = pField;
        };
        auto Check = [&](const char* pOdd) {
            for (int Idx = 0; Idx < kCnt; ++Idx) {
                const kvx_CUtilSnkField& Field = *Fields[std::size_t(Idx)];
                const std::string Want = (Idx % 2 ? pOdd : "s") + std::to_string(Idx);
                ASSERT_EQ(Field.GetInfo(), kvx_CUtilStr(Want.c_str())) << Idx;
                ASSERT_EQ(Field.GetSpan().m_pSource.Get(), pRead.Get()) << Idx;
                ASSERT_EQ(Field.GetSpan().m_Begin, std::uint32_t(Idx)) << Idx;
            }
        };
        for (int Idx = 0; Idx < kCnt; ++Idx)
            Give(Idx, "s" + std::to_string(Idx));
        Check("s");
        // The odd ones' slots go back and are taken by new sources and origins.
        for (int Idx = 1; Idx < kCnt; Idx += 2)
            Fields[std::size_t(Idx)] = nullptr;
        for (int Idx = 1; Idx < kCnt; Idx += 2)
            Give(Idx, "t" + std::to_string(Idx));
        Check("t");
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

namespace {

// Looks up the names, infos and spans of Mine, read from kMine as "mine", until all the Threads
// are finished, then joins them: the lookups that went wrong.
constexpr const char* kMine = "a = 1\nb = \"x\"\n";
int LookUpMineWhileThreadsRun(const kvx_CUtilSnkChunk& Mine, std::vector<std::thread>& Threads,
                              const std::atomic<int>& Finished) {
    int Wrong = 0;
    const kvx_CUtilSnkField* pA = Mine.GetFieldAt(0);
    const kvx_CUtilSnkField* pB = Mine.GetFieldAt(1);
    while (Finished.load() < int(Threads.size()))
        if (pA->GetInfo() != kvx_CUtilStr("mine:1") || pB->GetInfo() != kvx_CUtilStr("mine:2") ||
            pB->GetSpan().GetText() != "b = \"x\"" || pA->GetName() != kvx_CUtilStr("a") ||
            pB->GetName() != kvx_CUtilStr("b"))
            ++Wrong;
    for (std::thread& Thread : Threads)
        Thread.join();
    return Wrong;
}

}  // namespace

// Documents are read on worker threads while the infos and spans of another tree are looked up:
// the table of slots grows, and slots are given back and taken again, under those lookups.
TEST(SnkInfo, PlacesStayRightWhileOtherThreadsRead) {
    constexpr int kThreadCnt = 4;
    constexpr int kReadCnt = 3000;
    kvx_TChunkPtr pMine = kvx_TestSnkRead(kMine, "mine");
    std::atomic<int> Finished{0};
    std::atomic<int> WrongOnThreads{0};
    std::vector<std::thread> Threads;
    for (int Thread = 0; Thread < kThreadCnt; ++Thread)
        Threads.emplace_back([&, Thread] {
            auto IsRight = [](const kvx_TChunkPtr& pTree, const std::string& Source) {
                return pTree && pTree->GetFieldAt(0)->GetInfo() == (Source + ":2").c_str() &&
                       pTree->GetFieldAt(0)->GetSpan().GetText() == "x = 1";
            };
            std::vector<kvx_TChunkPtr> Trees;
            for (int Idx = 0; Idx < kReadCnt; ++Idx) {
                const std::string Source = std::to_string(Thread) + "/" + std::to_string(Idx);
                kvx_CUtilMsgHandlerRecord Record;
                Trees.push_back(kvx_CUtilSnkText::Read(&Record, Source.c_str(), "\nx = 1\n"));
                if (!IsRight(Trees.back(), Source))
                    ++WrongOnThreads;
                // Every other tree goes again, so that slots are given back while others are taken.
                if (Idx % 2 == 1)
                    Trees[std::size_t(Idx / 2)] = nullptr;
            }
            for (int Idx = kReadCnt / 2; Idx < kReadCnt; ++Idx)
                if (!IsRight(Trees[std::size_t(Idx)], std::to_string(Thread) + "/" + std::to_string(Idx)))
                    ++WrongOnThreads;
            ++Finished;
        });
    const int WrongHere = LookUpMineWhileThreadsRun(*pMine, Threads, Finished);
    EXPECT_EQ(WrongOnThreads.load(), 0);
    EXPECT_EQ(WrongHere, 0);
}

// Each worker reads documents with long strings (made in the reader's blocks), copies them,
// releases the originals, edits and saves the copies (to text, the infos then naming the saved
// file through an origin of their own) and releases them, while this thread looks up the infos and
// spans of its own tree: sources and origins take slots and give them back on every thread at
// once. Each document belongs to one thread; only the table of slots is shared.
TEST(SnkInfo, CopiesAndSavesOnThreadsKeepTheirPlaces) {
    constexpr int kThreadCnt = 4;
    constexpr int kDocCnt = 400;
    kvx_TChunkPtr pMine = kvx_TestSnkRead(kMine, "mine");
    std::atomic<int> Finished{0};
    std::vector<std::string> Wrong(kThreadCnt);
    std::vector<std::thread> Threads;
    for (int Thread = 0; Thread < kThreadCnt; ++Thread)
        Threads.emplace_back([&, Thread] {
            std::string& Fault = Wrong[std::size_t(Thread)];
            auto Expect = [&](bool Ok, const std::string& What) {
                if (!Ok && Fault.empty())
                    Fault = What;
            };
            std::vector<kvx_TChunkPtr> Saved;
            for (int Idx = 0; Idx < kDocCnt && Fault.empty(); ++Idx) {
                const std::string Name = std::to_string(Thread) + "/" + std::to_string(Idx);
                const std::string Long = "a text long enough to be lent, of " + Name;
                const std::string Text = "# " + Name + "\nv = \"" + Long + "\"\narr = [\"" + Long +
                                         "\" \"x\"]\nc = {\n    n = " + std::to_string(Idx) + "\n}\n";
                kvx_CUtilMsgHandlerRecord Record;
                kvx_TChunkPtr pRead = kvx_CUtilSnkText::Read(&Record, Name.c_str(), Text);
                if (!pRead) {
                    Expect(false, Name + " did not read");
                    break;
                }
                kvx_TChunkPtr pCopy = kvx_CUtilSnkWork::CloneChunk(pRead.Get());
                pRead = nullptr;
                pCopy->FindField("arr")->ModStrArr().SetAtExpand(3, kvx_CUtilStr(Long.c_str()));
                const std::string Saving = "saved " + Name;
                std::vector<kvx_SUtilSnkTextPlace> Moved;
                const kvx_CUtilSnkTextPieces Pieces =
                    kvx_CUtilSnkText::WriteSaved(pCopy.Get(), Saving.c_str(), Moved);
                const std::string Written(Pieces.Join().GetView());
                kvx_CUtilSnkText::TakeSaved(Pieces, Moved, Saving.c_str());
                const std::string Arr = "arr = [\"" + Long + "\" \"x\" \"\" \"" + Long + "\"]";
                const std::string Want = "# " + Name + "\nv = \"" + Long + "\"\n" + Arr +
                                         "\nc = {\n    n = " + std::to_string(Idx) + "\n}\n";
                Expect(Written == Want, Name + " saved as: " + Written);
                const kvx_CUtilSnkField* pV = pCopy->FindField("v");
                Expect(pV->GetInfo() == (Saving + ":2").c_str(),
                       Name + " v: " + pV->GetInfo().GetStr());
                Expect(pV->GetSpan().GetText() == "v = \"" + Long + "\"", Name + " v's span");
                Expect(pCopy->FindField("arr")->GetInfo() == (Saving + ":3").c_str(),
                       Name + " arr: " + pCopy->FindField("arr")->GetInfo().GetStr());
                const kvx_CUtilSnkField* pN = pCopy->FindField("c")->GetChunk()->FindField("n");
                Expect(pN->GetInfo() == (Saving + ":5").c_str(),
                       Name + " n: " + pN->GetInfo().GetStr());
                Saved.push_back(pCopy);
                // Every other copy goes again at once, the rest at the end.
                if (Idx % 2 == 1)
                    Saved.erase(Saved.begin());
            }
            ++Finished;
        });
    const int WrongHere = LookUpMineWhileThreadsRun(*pMine, Threads, Finished);
    for (int Thread = 0; Thread < kThreadCnt; ++Thread)
        EXPECT_EQ(Wrong[std::size_t(Thread)], "") << "thread " << Thread;
    EXPECT_EQ(WrongHere, 0);
}

// Trees read on some threads are released on others, while this thread looks up the names of
// its own: names take slots and give them back on every thread at once, and a name goes with the
// last field that has it, wherever that field is released.
TEST(SnkName, TreesReleasedOnOtherThreadsGiveTheirNamesBack) {
    constexpr int kPairCnt = 2;
    constexpr int kDocCnt = 2000;
    const std::uint32_t NamesBefore = kvx_SUtilSnkName::s_Slots.GetUsedCnt();
    kvx_TChunkPtr pMine = kvx_TestSnkRead(kMine, "mine");
    std::mutex Lock;
    std::vector<kvx_TChunkPtr> Handed;
    std::atomic<int> ReadersDone{0}, Finished{0}, WrongOnThreads{0};
    // A document of its own name (a slot of its own) and one that every document shares.
    auto OwnName = [](int Pair, int Idx) {
        return "own_" + std::to_string(Pair) + "_" + std::to_string(Idx);
    };
    auto IsRight = [](const kvx_TChunkPtr& pTree, const std::string& Own) {
        return pTree && pTree->GetFieldCnt() == 2 && pTree->GetFieldAt(0)->GetName() == Own.c_str() &&
               pTree->GetFieldAt(1)->GetName() == kvx_CUtilStr("shared");
    };
    std::vector<std::thread> Threads;
    for (int Pair = 0; Pair < kPairCnt; ++Pair) {
        Threads.emplace_back([&, Pair] {
            for (int Idx = 0; Idx < kDocCnt; ++Idx) {
                const std::string Own = OwnName(Pair, Idx);
                kvx_CUtilMsgHandlerRecord Record;
                kvx_TChunkPtr pTree =
                    kvx_CUtilSnkText::Read(&Record, "doc", Own + " = 1\nshared = 2\n");
                if (!IsRight(pTree, Own))
                    ++WrongOnThreads;
                std::lock_guard<std::mutex> Guard(Lock);
                Handed.push_back(std::move(pTree));
            }
            ++ReadersDone;
            ++Finished;
        });
        Threads.emplace_back([&] {
            for (;;) {
                kvx_TChunkPtr pTree;
                {
                    std::lock_guard<std::mutex> Guard(Lock);
                    if (Handed.empty() && ReadersDone.load() == kPairCnt)
                        break;
                    if (!Handed.empty()) {
                        pTree = std::move(Handed.back());
                        Handed.pop_back();
                    }
                }
                if (pTree && pTree->GetFieldAt(1)->GetName() != kvx_CUtilStr("shared"))
                    ++WrongOnThreads;
            }
            ++Finished;
        });
    }
    EXPECT_EQ(LookUpMineWhileThreadsRun(*pMine, Threads, Finished), 0);
    EXPECT_EQ(WrongOnThreads.load(), 0);
    EXPECT_EQ(kvx_SUtilSnkName::s_Slots.GetUsedCnt(), NamesBefore + 2) << "the names of mine alone";
}

// The reader gives the fields of one name in a document one name object, a copy shares its
// original's, equal names made apart and renames have their own; each name's slot goes back with
// its last field.
TEST(SnkName, FieldsShareNamesAndGiveThemBack) {
    auto UsedNames = [] { return kvx_SUtilSnkName::s_Slots.GetUsedCnt(); };
    const std::uint32_t NamesBefore = UsedNames();
    const long long LiveBefore = kvx_SysLiveAllocCount();
    {
        kvx_TChunkPtr pDoc = kvx_TestSnkRead(
            "items = [{\n    id = 1\n    label = \"a\"\n} {\n    id = 2\n    label = \"b\"\n}]\n");
        kvx_CUtilSnkChunk& First = *pDoc->FindField("items")->GetChunkAt(0);
        kvx_CUtilSnkChunk& Second = *pDoc->FindField("items")->GetChunkAt(1);
        EXPECT_EQ(UsedNames(), NamesBefore + 3) << "items, id and label, once each";
        EXPECT_EQ(First.FindField("id")->GetNameSlot(), Second.FindField("id")->GetNameSlot());
        EXPECT_NE(First.FindField("id")->GetNameSlot(), First.FindField("label")->GetNameSlot());

        kvx_TFieldPtr pCopy = kvx_CUtilSnkField::NewNamedAs(*Second.FindField("label"));
        EXPECT_EQ(pCopy->GetNameSlot(), First.FindField("label")->GetNameSlot());
        kvx_TFieldPtr pApart = NewField("label");
        EXPECT_NE(pApart->GetNameSlot(), pCopy->GetNameSlot());
        EXPECT_EQ(UsedNames(), NamesBefore + 4);

        ASSERT_TRUE(First.RenameField(0, "key"));
        EXPECT_EQ(First.GetFieldAt(0)->GetName(), kvx_CUtilStr("key"));
        EXPECT_EQ(Second.GetFieldAt(0)->GetName(), kvx_CUtilStr("id")) << "the shared name stays";
        ASSERT_TRUE(Second.RenameField(0, "key"));
        EXPECT_EQ(UsedNames(), NamesBefore + 5) << "id went with its last field, two keys came";

        pDoc = nullptr;
        EXPECT_EQ(pCopy->GetName(), kvx_CUtilStr("label")) << "the copy keeps the name alive";
        EXPECT_EQ(UsedNames(), NamesBefore + 2);
    }
    EXPECT_EQ(UsedNames(), NamesBefore);
    EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
}

// A table that holds at most kLimit slots at once (more than one page of them): each slot names
// its own object, a slot beyond the limit fails with the text given and changes nothing, and a
// slot given back is taken again.
TEST(SnkSlots, FullTableFailsAndKeepsItsSlots) {
    constexpr std::uint32_t kLimit = 5000;
    // Static, as the tables of the process are: its pages are never given back.
    static kvx_TUtilSnkSlots<26> s_Slots(kLimit);
    std::vector<int> Objects(kLimit);
    std::vector<std::uint32_t> Taken;
    for (int& Object : Objects)
        Taken.push_back(s_Slots.Take(&Object, "full"));
    int Extra = 0;
    try {
        s_Slots.Take(&Extra, "the test's table is full");
        ADD_FAILURE() << "a slot beyond the limit";
    } catch (const std::bad_alloc& Full) {
        EXPECT_NE(dynamic_cast<const kvx_CUtilSnkSlotsFull*>(&Full), nullptr);
        EXPECT_STREQ(Full.what(), "the test's table is full");
    }
    EXPECT_EQ(s_Slots.GetUsedCnt(), kLimit);
    std::vector<std::uint32_t> Sorted = Taken;
    std::sort(Sorted.begin(), Sorted.end());
    EXPECT_EQ(std::adjacent_find(Sorted.begin(), Sorted.end()), Sorted.end()) << "a slot twice";
    EXPECT_NE(Sorted.front(), 0u);
    for (std::uint32_t Idx = 0; Idx < kLimit; ++Idx)
        ASSERT_EQ(s_Slots.At(Taken[Idx]), &Objects[Idx]) << Idx;

    s_Slots.GiveBack(Taken[4321]);
    EXPECT_EQ(s_Slots.Take(&Extra, "full"), Taken[4321]);
    EXPECT_EQ(s_Slots.At(Taken[4321]), &Extra);
    EXPECT_EQ(s_Slots.At(Taken[4320]), &Objects[4320]);
    for (std::uint32_t Slot : Taken)
        s_Slots.GiveBack(Slot);
    EXPECT_EQ(s_Slots.GetUsedCnt(), 0u);
}

TEST(SnkTypeName, EveryTypeHasItsName) {
    struct SCase {
        kvx_EUtilSnkType m_Type;
        const char* m_pName;
    } const kCases[] = {
        {kvx_EUtilSnkType::None, "none"},
        {kvx_EUtilSnkType::Int, "int"},
        {kvx_EUtilSnkType::Float, "float"},
        {kvx_EUtilSnkType::Str, "str"},
        {kvx_EUtilSnkType::IntArray, "int array"},
        {kvx_EUtilSnkType::FloatArray, "float array"},
        {kvx_EUtilSnkType::StrArray, "str array"},
        {kvx_EUtilSnkType::Chunk, "chunk"},
        {kvx_EUtilSnkType::ChunkArray, "chunk array"},
    };
    for (const SCase& Case : kCases)
        EXPECT_STREQ(kvx_UtilSnkTypeName(Case.m_Type), Case.m_pName);
}

// ----- field values

TEST(SnkField, SettersReplaceValueAndType) {
    kvx_TFieldPtr pField = NewField("f");
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::None);
    pField->SetStr("text");
    pField->SetInt(5);
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::Int);
    EXPECT_EQ(pField->GetIntVal(), 5);
    EXPECT_EQ(pField->GetStrVal(), kvx_CUtilStr(""));
    EXPECT_EQ(pField->GetFloatVal(), 0.0f);
    pField->SetFloat(2.5f);
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::Float);
    EXPECT_EQ(pField->GetFloatVal(), 2.5f);
    EXPECT_EQ(pField->GetIntVal(), 0);
    pField->SetStr(kvx_CUtilStr("a\0b", 3));
    EXPECT_EQ(pField->GetStrVal(), kvx_CUtilStr("a\0b", 3));
    EXPECT_TRUE(pField->GetIntArr().IsEmpty());
    pField->Clear();
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::None);
    EXPECT_EQ(pField->GetStrVal(), kvx_CUtilStr(""));
}

// Checks that a scalar reads as an array of its one element and other types as empty arrays.
TEST(SnkField, ValueArraysOfScalars) {
    kvx_TFieldPtr pField = NewField("f");
    pField->SetInt(7);
    ASSERT_EQ(pField->GetIntArr().GetCnt(), 1);
    EXPECT_EQ(pField->GetIntArr()[0], 7);
    EXPECT_TRUE(pField->GetFloatArr().IsEmpty());
    pField->SetInt(8);  // the array view follows the value
    EXPECT_EQ(pField->GetIntArr().GetAtDefault(0), 8);
    pField->SetFloat(1.5f);
    EXPECT_EQ(pField->GetFloatArr().GetAtDefault(0), 1.5f);
    EXPECT_TRUE(pField->GetIntArr().IsEmpty());
    pField->SetStr("s");
    ASSERT_EQ(pField->GetStrArr().GetCnt(), 1);
    EXPECT_EQ(pField->GetStrArr()[0], kvx_CUtilStr("s"));
    EXPECT_EQ(pField->GetChunkCnt(), 0);
    EXPECT_EQ(pField->GetChunk(), nullptr);
}

TEST(SnkField, ModArraysKeepWhatTheyCan) {
    struct SCase {
        const char* m_pLabel;
        void (*m_pSet)(kvx_CUtilSnkField&);
        std::vector<int> m_Ints;
    } const kCases[] = {
        {"none starts empty", [](kvx_CUtilSnkField&) {}, {}},
        {"int becomes the first element", [](kvx_CUtilSnkField& F) { F.SetInt(-4); }, {-4}},
        {"float truncates toward zero", [](kvx_CUtilSnkField& F) { F.SetFloat(-3.7f); }, {-3}},
        {"float array truncates each",
         [](kvx_CUtilSnkField& F) {
             kvx_CUtilArray<float>& A = F.ModFloatArr();
             for (float V : {2.9f, -0.5f, 1e10f, -1e10f, std::numeric_limits<float>::quiet_NaN()})
                 A.InsertBack(V);
         },
         {2, 0, INT_MAX, INT_MIN, 0}},
        {"a string starts empty", [](kvx_CUtilSnkField& F) { F.SetStr("12"); }, {}},
        {"a chunk starts empty", [](kvx_CUtilSnkField& F) { F.SetChunk(nullptr); }, {}},
    };
    for (const SCase& Case : kCases) {
        SCOPED_TRACE(Case.m_pLabel);
        kvx_TFieldPtr pField = NewField("f");
        Case.m_pSet(*pField);
        kvx_CUtilArray<int>& Ints = pField->ModIntArr();
        EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::IntArray);
        ASSERT_EQ(Ints.GetCnt(), int(Case.m_Ints.size()));
        for (int Idx = 0; Idx < Ints.GetCnt(); ++Idx)
            EXPECT_EQ(Ints[Idx], Case.m_Ints[std::size_t(Idx)]) << "element " << Idx;
    }
}

TEST(SnkField, ModFloatAndStrArraysConvert) {
    kvx_TFieldPtr pField = NewField("f");
    pField->ModIntArr().InsertBack(3);
    pField->ModIntArr().InsertBack(-2);
    kvx_CUtilArray<float>& Floats = pField->ModFloatArr();
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::FloatArray);
    ASSERT_EQ(Floats.GetCnt(), 2);
    EXPECT_EQ(Floats[0], 3.0f);
    EXPECT_EQ(Floats[1], -2.0f);

    pField->SetInt(9);
    EXPECT_EQ(pField->ModFloatArr().GetAtDefault(0), 9.0f);

    pField->SetStr("only");
    kvx_CUtilArray<kvx_CUtilStr>& Strs = pField->ModStrArr();
    ASSERT_EQ(Strs.GetCnt(), 1);
    EXPECT_EQ(Strs[0], kvx_CUtilStr("only"));

    pField->SetInt(1);
    EXPECT_TRUE(pField->ModStrArr().IsEmpty());
}

// Checks the element write of the property kinds: a missing element grows the array with zeros.
TEST(SnkField, ElementWriteGrowsTheArray) {
    kvx_TFieldPtr pField = NewField("f");
    pField->ModIntArr().InsertBack(5);
    EXPECT_EQ(pField->GetIntArr().GetAtDefault(2), 0);
    pField->ModIntArr().SetAtExpand(2, 9);
    const kvx_CUtilArray<int>& Ints = pField->GetIntArr();
    ASSERT_EQ(Ints.GetCnt(), 3);
    EXPECT_EQ(Ints[0], 5);
    EXPECT_EQ(Ints[1], 0);
    EXPECT_EQ(Ints[2], 9);

    kvx_TFieldPtr pNew = NewField("g");
    pNew->ModStrArr().SetAtExpand(1, "b");
    EXPECT_EQ(pNew->GetStrArr().GetAtDefault(0), kvx_CUtilStr(""));
    EXPECT_EQ(pNew->GetStrArr().GetAtDefault(1), kvx_CUtilStr("b"));
}

// Checks that setting a field from its own value keeps the value.
TEST(SnkField, SettersTakeTheFieldsOwnValue) {
    kvx_TFieldPtr pField = NewField("f");
    pField->SetStr("a long string that lives on the heap, not in the small buffer");
    pField->SetStr(pField->GetStrVal());
    EXPECT_EQ(pField->GetStrVal(),
              kvx_CUtilStr("a long string that lives on the heap, not in the small buffer"));

    pField->SetStrArray(pField->GetStrArr());
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::StrArray);
    EXPECT_EQ(pField->GetStrArr().GetAtDefault(0),
              kvx_CUtilStr("a long string that lives on the heap, not in the small buffer"));

    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    pChunk->FetchField("inner")->SetInt(1);
    pField->SetChunk(pChunk);
    pChunk = nullptr;  // the field holds the only reference now
    pField->SetChunk(pField->GetChunk());
    ASSERT_NE(pField->GetChunk(), nullptr);
    EXPECT_EQ(pField->GetChunk()->FindField("inner")->GetIntVal(), 1);

    pField->SetChunkArray(pField->ModChunkArr());
    EXPECT_EQ(pField->GetChunkCnt(), 1);
    EXPECT_EQ(pField->GetChunkAt(0)->FindField("inner")->GetIntVal(), 1);
}

TEST(SnkField, ChunksAndChunkArrays) {
    kvx_TFieldPtr pField = NewField("f");
    pField->SetChunk(nullptr);
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::Chunk);
    ASSERT_NE(pField->GetChunk(), nullptr);
    EXPECT_EQ(pField->GetChunk()->GetFieldCnt(), 0);
    EXPECT_EQ(pField->GetChunkCnt(), 1);
    kvx_CUtilSnkChunk* pFirst = pField->GetChunk();

    pField->ModChunkArr().InsertBack(new kvx_CUtilSnkChunk);
    EXPECT_EQ(pField->GetType(), kvx_EUtilSnkType::ChunkArray);
    EXPECT_EQ(pField->GetChunkCnt(), 2);
    EXPECT_EQ(pField->GetChunkAt(0), pFirst);
    EXPECT_EQ(pField->GetChunk(), nullptr);
    EXPECT_EQ(pField->GetChunkAt(2), nullptr);

    kvx_CUtilPtrArray<kvx_CUtilSnkChunk> WithNull;
    WithNull.InsertBack(nullptr);
    pField->SetChunkArray(WithNull);
    ASSERT_EQ(pField->GetChunkCnt(), 1);
    EXPECT_NE(pField->GetChunkAt(0), nullptr) << "a null element becomes an empty chunk";
}

// ----- chunks

TEST(SnkChunk, FieldsKeepTheirOrderAndNamesStayUnique) {
    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    EXPECT_TRUE(pChunk->AddField(NewField("b")));
    EXPECT_TRUE(pChunk->AddField(NewField("a")));
    EXPECT_FALSE(pChunk->AddField(NewField("b")));
    EXPECT_FALSE(pChunk->AddField(nullptr));
    kvx_CUtilSnkField* pC = pChunk->FetchField("c");
    EXPECT_EQ(pChunk->FetchField("c"), pC);
    EXPECT_EQ(pC->GetType(), kvx_EUtilSnkType::None);
    ASSERT_EQ(pChunk->GetFieldCnt(), 3);
    EXPECT_EQ(pChunk->GetFieldAt(0)->GetName(), kvx_CUtilStr("b"));
    EXPECT_EQ(pChunk->GetFieldAt(2), pC);
    EXPECT_EQ(pChunk->GetFieldAt(3), nullptr);
    EXPECT_EQ(pChunk->FindFieldIdx("a"), 1);

    EXPECT_FALSE(pChunk->RenameField(0, "a")) << "taken by another field";
    EXPECT_TRUE(pChunk->RenameField(0, "b")) << "its own name";
    EXPECT_TRUE(pChunk->RenameField(0, "z"));
    EXPECT_FALSE(pChunk->RenameField(5, "y"));
    EXPECT_EQ(pChunk->FindField("b"), nullptr);
    EXPECT_EQ(pChunk->FindFieldIdx("z"), 0);

    EXPECT_TRUE(pChunk->RemoveField("a"));
    EXPECT_FALSE(pChunk->RemoveField("a"));
    EXPECT_EQ(pChunk->FindFieldIdx("c"), 1);
    pChunk->RemoveAll();
    EXPECT_EQ(pChunk->GetFieldCnt(), 0);
    EXPECT_EQ(pChunk->FindField("c"), nullptr);
}

// Checks the name index against a plain model over many random additions, removals and renames in
// a chunk large enough to be indexed; names come from a small pool so that collisions are common.
TEST(SnkChunk, IndexStaysRightThroughEdits) {
    std::mt19937 Rng(1234);
    std::vector<std::string> Pool;
    for (int Idx = 0; Idx < 80; ++Idx)
        Pool.push_back("name_" + std::to_string(Idx) + std::string(std::size_t(Idx % 23), 'x'));
    kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
    std::vector<std::string> Model;
    for (int Step = 0; Step < 6000; ++Step) {
        const std::string& Name = Pool[Rng() % Pool.size()];
        bool InModel = std::find(Model.begin(), Model.end(), Name) != Model.end();
        switch (Rng() % 4) {
        case 0:
        case 1:
            ASSERT_EQ(pChunk->AddField(NewField(Name.c_str())), !InModel) << "step " << Step;
            if (!InModel)
                Model.push_back(Name);
            break;
        case 2:
            ASSERT_EQ(pChunk->RemoveField(kvx_CUtilStr(Name.c_str())), InModel) << "step " << Step;
            Model.erase(std::remove(Model.begin(), Model.end(), Name), Model.end());
            break;
        default: {
            if (Model.empty())
                break;
            int Idx = int(Rng() % Model.size());
            bool Want = !InModel || Model[std::size_t(Idx)] == Name;
            ASSERT_EQ(pChunk->RenameField(Idx, Name.c_str()), Want) << "step " << Step;
            if (!InModel)
                Model[std::size_t(Idx)] = Name;
        }
        }
        ASSERT_EQ(pChunk->GetFieldCnt(), int(Model.size()));
        for (const std::string& Probe : Pool) {
            auto It = std::find(Model.begin(), Model.end(), Probe);
            int Want = It == Model.end() ? -1 : int(It - Model.begin());
            ASSERT_EQ(pChunk->FindFieldIdx(kvx_CUtilStr(Probe.c_str())), Want)
                << "step " << Step << ", name " << Probe;
        }
    }
}

// Checks that the name index of a large chunk follows a rename made behind its back: through a
// second chunk that holds the same field, or on the field itself.
TEST(SnkChunk, IndexFollowsRenamesElsewhere) {
    kvx_TChunkPtr pFirst(new kvx_CUtilSnkChunk), pSecond(new kvx_CUtilSnkChunk);
    for (int Idx = 0; Idx < 40; ++Idx)
        pFirst->AddField(NewField(("field" + std::to_string(Idx)).c_str()));
    ASSERT_NE(pFirst->FindField("field7"), nullptr);  // the index is built
    kvx_TFieldPtr pShared(pFirst->FindField("field7"));
    pSecond->AddField(pShared);
    ASSERT_TRUE(pSecond->RenameField(0, "a much longer name that needs its own heap block"));
    EXPECT_EQ(pFirst->FindField("field7"), nullptr);
    EXPECT_EQ(pFirst->FindField("a much longer name that needs its own heap block"), pShared.Get());
    EXPECT_EQ(pFirst->FindField("field8")->GetName(), kvx_CUtilStr("field8"));

    pFirst->FindField("field9")->SetNameUnlinked("renamed");
    EXPECT_EQ(pFirst->FindFieldIdx("renamed"), 9);
    EXPECT_EQ(pFirst->FindField("field9"), nullptr);
    EXPECT_FALSE(pFirst->AddField(NewField("renamed"))) << "the new name is taken";
    EXPECT_TRUE(pFirst->AddField(NewField("field9")));
}

// A chunk without the memory for its name index (or without a slot for it, when every one is in
// use) finds its fields by a scan, and a later lookup builds the index. Skip: the blocks that the
// index's making takes before the one that fails (its object, then its table).
TEST(SnkChunk, LookupsWithoutAnIndexScan) {
    for (long long Skip : {0, 1}) {
        SCOPED_TRACE(Skip);
        const long long LiveBefore = kvx_SysLiveAllocCount();
        {
            // One field more than a chunk scans (16): the next lookup makes the index.
            constexpr int kScanned = 16;
            kvx_TChunkPtr pChunk(new kvx_CUtilSnkChunk);
            for (int Idx = 0; Idx <= kScanned; ++Idx)
                pChunk->AddField(NewField(("field" + std::to_string(Idx)).c_str()));
            kvx_SysAllocFailAfter(Skip);
            EXPECT_EQ(pChunk->FindFieldIdx("field3"), 3);
            EXPECT_EQ(pChunk->FindFieldIdx("field99"), -1);
            EXPECT_NO_THROW(kvx_SysDeleteFunc(kvx_SysNewFunc(8))) << "the index met no failure";
            kvx_SysAllocFailAfter(-1);
            for (int Idx = kScanned + 1; Idx < 40; ++Idx)
                ASSERT_TRUE(pChunk->AddField(NewField(("field" + std::to_string(Idx)).c_str())));
            EXPECT_FALSE(pChunk->AddField(NewField("field39")));
            EXPECT_TRUE(pChunk->RenameField(5, "fifth"));
            EXPECT_EQ(pChunk->FindFieldIdx("fifth"), 5);
            EXPECT_EQ(pChunk->FindFieldIdx("field5"), -1);
            EXPECT_EQ(pChunk->FindFieldIdx("field38"), 38);
        }
        EXPECT_EQ(kvx_SysLiveAllocCount(), LiveBefore);
    }
}

// Checks that a whole tree goes back to the allocator when its last reference goes.
TEST(SnkChunk, TreeReleasesEverything) {
    long long Before = kvx_SysLiveAllocCount();
    {
        kvx_CTestSnkRandomTree Gen(99);
        kvx_TChunkPtr pChunk = Gen.MakeChunk(0);
        for (int Idx = 0; Idx < 50; ++Idx)
            pChunk->FetchField(("more" + std::to_string(Idx)).c_str())->SetStr("value");
        pChunk->FindField("more3")->GetIntArr();
        pChunk->RemoveField("more4");
    }
    EXPECT_EQ(kvx_SysLiveAllocCount(), Before);
}

}  // namespace
