// The editor end to end, driven through the system's input queue as a person drives it: clicks in
// the tree and on the form, typing, a choice, the text page, undo, save; then the saved file read
// back.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "edit_chunkpath.h"
#include "edit_chunkview.h"
#include "edit_find.h"
#include "edit_msg.h"
#include "edit_test_app.h"
#include "edit_tree.h"
#include "gui/util/gui_util_snktextctrl.h"

namespace {

class EditPerson : public kvx_CEditAppFixture {};

int IntField(kvx_CUtilSnkChunk* pChunk, const char* pName) {
    kvx_CUtilSnkField* pField = pChunk ? pChunk->FindField(pName) : nullptr;
    return pField ? pField->GetIntVal() : -999;
}

std::string StrField(kvx_CUtilSnkChunk* pChunk, const char* pName) {
    kvx_CUtilSnkField* pField = pChunk ? pChunk->FindField(pName) : nullptr;
    return pField ? std::string(pField->GetStrVal().GetView()) : "<none>";
}

}  // namespace

TEST_F(EditPerson, EditsAnItemWithMouseAndKeysThenSaves) {
    StartExample();
    ASSERT_TRUE(ClickChunk("items[5]")) << "the healing draught's node was clicked";
    kvx_CUtilSnkChunk* pItem = ChunkAt("items[5]");

    auto* pStackable = RowCtrlOf<wxCheckBox>("Stackable");
    ASSERT_NE(pStackable, nullptr);
    ASSERT_TRUE(pStackable->GetValue());
    Click(pStackable);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return pItem->FindField("stackable") == nullptr; }))
        << "cleared to its default, the field leaves the document";
    EXPECT_EQ(Frame().GetTitle(), "*catalogue.kvx - korvex_edit");

    auto* pPrice = RowCtrlOf<wxTextCtrl>("Price");
    ASSERT_NE(pPrice, nullptr);
    Click(pPrice);
    Key('A', wxMOD_CONTROL);
    Type("60");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return IntField(pItem, "price") == 60; }))
        << "price is " << IntField(pItem, "price");

    auto* pRarity = RowCtrlOf<wxChoice>("Rarity");
    ASSERT_NE(pRarity, nullptr);
    Click(pRarity);
    // The list opens as a menu: the keyboard picks in it.
    kvx_TestWaitFor([] { return false; }, 300);
    Key(WXK_DOWN);
    Key(WXK_RETURN);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return StrField(pItem, "rarity") != "rare"; }));
    std::string Rarity = StrField(pItem, "rarity");
    EXPECT_EQ(Rarity, "epic");

    // The text page, reached with its shortcut: a line typed at the end becomes a field when the
    // page is left.
    Key('2', wxMOD_CONTROL);
    kvx_CGuiUtilSnkTextCtrl* pText = Frame().GetChunkView()->GetTextPage();
    ASSERT_TRUE(kvx_TestWaitFor([&] { return Frame().GetChunkView()->GetPage() == 1; }));
    Click(pText);
    Key(WXK_END, wxMOD_CONTROL);
    Key(WXK_RETURN);
    Type("level = 4");
    ASSERT_TRUE(kvx_TestWaitFor([&] { return pText->IsModified(); }));
    Key('1', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return IntField(pItem, "level") == 4; }));

    // Undo takes the text page's edit back, as one step.
    Key('Z', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return pItem->FindField("level") == nullptr; }));
    EXPECT_EQ(IntField(pItem, "price"), 60);

    Key('S', wxMOD_CONTROL);
    ASSERT_TRUE(kvx_TestWaitFor([&] { return !Doc().IsDirty(); }));
    EXPECT_EQ(Frame().GetTitle(), "catalogue.kvx - korvex_edit");
    kvx_CUtilPtr<kvx_CUtilSnkChunk> pSaved = kvx_EditTestChunk(m_Dir.Read("catalogue.kvx"));
    kvx_CUtilSnkChunk* pSavedItem = kvx_EditChunkAt(pSaved.Get(), "items[5]");
    ASSERT_NE(pSavedItem, nullptr);
    EXPECT_EQ(pSavedItem->FindField("stackable"), nullptr);
    EXPECT_EQ(IntField(pSavedItem, "price"), 60);
    EXPECT_EQ(StrField(pSavedItem, "rarity"), Rarity);
    EXPECT_EQ(pSavedItem->FindField("level"), nullptr);
    EXPECT_EQ(StrField(pSavedItem, "name"), "healing_draught") << "the rest is kept";
}
