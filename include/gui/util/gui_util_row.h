// The row of a property kind, written once for every module: the help button, the label and the
// control; the description head ("help", "label", "field_path", "val_idx", "req"); reading the
// field on bind; writing it, or deleting it at the default, on each edit and telling the outer
// owner; the jump to a field; and the control base that empties its eyes before it goes.
//
// A kind object is at once the property (kvx_CGuiInterfProp), a dependant of an outer owner, and
// the owner (kvx_CGuiInterfOwn) of its control. The control is a wxWidgets window that is also a
// dependant of the kind object. Values travel down through the control's SetVal, under a suspend
// guard so that a refresh notifies nobody; a user edit travels up: the control calls its owner's
// OwnNotifModif then OwnNotifModifDone, the kind object writes the document and passes both calls
// on to its outer owner, naming itself.
//
// The control belongs to its parent window; the kind object is reference counted and may outlive
// it. The kind object therefore reaches its control only through an eye, which empties when the
// control is destroyed: binding, jumping and late notifications then do nothing.
//
// A kind with one control derives from kvx_CGuiUtilRow and gives only what is particular to it
// (see there). A kind of another shape takes the parts that fit it, from the outside in:
//   kvx_CGuiUtilRowProp   the property with its environment and description info;
//   kvx_CGuiUtilRowRelay  + the owner side: the outer owner, the bound chunk, notices passed on;
//   kvx_CGuiUtilRowKind   + the head ("help", "label"), "field_path", field access, the jump;
//   kvx_CGuiUtilRowValue  + "val_idx" and "req": one value of a type, read and written;
//   kvx_CGuiUtilDepWnd    the base of any control that is a dependant of its kind;
// and kvx_SGuiUtilRowHead with the free functions below lay out rows of their own.
#pragma once

#include <utility>

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "gui/interf/gui_interf_env.h"
#include "gui/interf/gui_interf_own.h"
#include "gui/interf/gui_interf_prop.h"
#include "gui/util/gui_util_rowhost.h"
#include "gui/util/gui_util_suspendown.h"
#include "sys/sys_export.h"
#include "util/snk/util_snk_access.h"
#include "util/snk/util_snk_extract.h"

// Largest "val_idx" a description may give. An element index is a place in a value array that the
// first edit grows to; a larger index is reported and the field is edited as a plain field.
constexpr int kvx_GuiUtilRowMaxElemIdx = 65535;

// Flags of a row's windows in the form's sizer unless a kind says otherwise, and their border.
constexpr int kvx_GuiUtilRowFlags = wxALL | wxALIGN_CENTER_VERTICAL;
constexpr int kvx_GuiUtilRowBorder = 2;

// Adds a window of a row to the form's sizer (proportion 0, the border above).
KVX_EXPORT void kvx_GuiUtilRowAdd(wxSizer* pSizer, wxWindow* pWindow,
                                  int Flags = kvx_GuiUtilRowFlags);
// Reads "help" (required) with its info and tells the environment of it (EnvNoteHelp), as the
// head of every row does. A null environment is told nothing.
KVX_EXPORT void kvx_GuiUtilRowReadHelp(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv,
                                       kvx_CUtilStr& HelpInfo, kvx_CUtilStr& HelpText);
// Adds a fixed text to a row, shown as written: no literal notation, and '&' is shown, not taken
// as the mark of a mnemonic.
KVX_EXPORT wxStaticText* kvx_GuiUtilRowAddStaticText(wxWindow* pParent, wxSizer* pSizer,
                                                     const kvx_CUtilStr& Text,
                                                     int Flags = kvx_GuiUtilRowFlags);
// Adds the first two windows of a row: the help button and the label, whose tooltip is the help
// text too (none without one). They are given back for the row's host (kvx_GuiUtilNoteRow), the
// field and the control left for the caller to fill in.
KVX_EXPORT kvx_SGuiUtilRow kvx_GuiUtilRowAddHead(wxWindow* pParent, wxSizer* pSizer,
                                                 kvx_CGuiInterfEnv* pEnv,
                                                 const kvx_CUtilStr& HelpInfo,
                                                 const kvx_CUtilStr& HelpText,
                                                 const kvx_CUtilStr& Label,
                                                 int Flags = kvx_GuiUtilRowFlags);

// The property part of every kind: the environment and the info of its description. Eyes on the
// object are emptied before its members go.
class KVX_EXPORT kvx_CGuiUtilRowProp : public kvx_CGuiInterfProp {
public:
    ~kvx_CGuiUtilRowProp() override;

protected:
    // The environment's message handler, fetched anew for each access (null without an
    // environment). The host keeps the environment alive while it uses the property.
    kvx_CUtilMsgHandler* MsgHandler() const;
    // Attaches the environment, assigns the extractor the description and takes its info.
    void StartDesc(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc);

    kvx_CUtilEye<kvx_CGuiInterfEnv> m_Env;
    kvx_CUtilStr m_Info;
};

// The head of a row as a description gives it: "help" with its info, and "label".
struct KVX_EXPORT kvx_SGuiUtilRowHead {
    // Reads "help" (told to the environment, kvx_GuiUtilRowReadHelp) and "label", both required.
    void Read(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv);
    // Adds the help button and the label to the sizer (kvx_GuiUtilRowAddHead).
    kvx_SGuiUtilRow Add(wxWindow* pParent, wxSizer* pSizer, kvx_CGuiInterfEnv* pEnv,
                        int Flags = kvx_GuiUtilRowFlags) const;

    kvx_CUtilStr m_HelpText;
    kvx_CUtilStr m_HelpInfo;
    kvx_CUtilStr m_Label;
};

// A property that owns what reports to it (its control, or a child) and passes the notices on to
// its outer owner, naming itself; it keeps the bound chunk.
class KVX_EXPORT kvx_CGuiUtilRowRelay : public kvx_CGuiUtilRowProp, public kvx_CGuiInterfOwn {
public:
    // Attaches the outer owner (null detaches).
    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override;
    // Passes the end of an edit on to the outer owner, naming this kind object.
    void OwnNotifModifDone(kvx_CGuiInterfDep* pDep) override;

protected:
    // OwnNotifModif on the outer owner, naming this kind object, when there is one.
    void NotifyOuterModif();

    kvx_CUtilEye<kvx_CGuiInterfOwn> m_OuterOwn;
    kvx_CUtilPtr<kvx_CUtilSnkChunk> m_pChunk;
};

// The part of every kind object that edits a field: the row head, the field path and the access to
// the field below the bound chunk; the owner side of the control.
class KVX_EXPORT kvx_CGuiUtilRowKind : public kvx_CGuiUtilRowRelay {
public:
    // The row's host hook: the control of the row whose head StartRow made has been attached to
    // this kind, so the row is complete and its host is told. Controls (kvx_CGuiUtilDepWnd) call
    // it from DepSetOwn; a kind calls nothing itself.
    void NoteRowControl(wxWindow* pControl);

protected:
    // StartDesc, the head ("help", "label"), then "field_path": the head of every single-row kind.
    void ReadHead(kvx_CUtilSnkExtract& Extract, kvx_CGuiInterfEnv* pEnv, kvx_CUtilSnkChunk* pDesc);
    // Reads "val_idx" (optional, -1). A negative index other than -1, or one above
    // kvx_GuiUtilRowMaxElemIdx, is reported and -1 is used instead.
    int ReadElemIdx(kvx_CUtilSnkExtract& Extract);
    // Reads "req" (optional, false) into m_Required.
    void ReadReq(kvx_CUtilSnkExtract& Extract);

    // Adds the help button and the label of a row of the field (of its element ElemIdx, -1 for the
    // plain field); the row is told to its host when its control is attached.
    void StartRow(wxWindow* pParent, wxSizer* pSizer, const kvx_CUtilStr& HelpText,
                  const kvx_CUtilStr& Label, int ElemIdx, int Flags);
    // StartRow with the description's head, for the element RowElemIdx.
    void CreateHelpAndLabel(wxWindow* pParent, wxSizer* pSizer, int Flags = kvx_GuiUtilRowFlags);
    // The element of the field's array the row edits; -1 for the plain field.
    virtual int RowElemIdx() const { return -1; }

    // The edited field for reading (Required: report a missing field); null when there is none.
    kvx_CUtilPtr<kvx_CUtilSnkField> ReadField(bool Required) const;
    // The edited field for writing, made with its path when missing; null when it cannot be made
    // (no chunk bound, a blocked path).
    kvx_CUtilPtr<kvx_CUtilSnkField> WriteField() const;
    // Removes the edited field from the document.
    void DeleteField() const;
    // The edited field to store a value in (WriteField), or null when the value is not stored: a
    // value at the default (IsDefault) deletes the field instead, unless "req" keeps it.
    kvx_CUtilPtr<kvx_CUtilSnkField> FieldToStore(bool IsDefault) const;

    // True and focuses pFocus when the edited field carries Info; false when the field is missing,
    // carries another info, or the control is gone (pFocus null).
    bool JumpToField(const kvx_CUtilStr& Info, wxWindow* pFocus) const;

    kvx_SGuiUtilRowHead m_Head;
    kvx_CUtilStr m_FieldPath;
    // "req": the field is read as required and never deleted at the default.
    bool m_Required = false;

private:
    // The row being laid out, until its control is attached.
    kvx_SGuiUtilRow m_Row;
};

// How a document value of type T is read and written, plain or as element of the value array:
// given for int, float and kvx_CUtilStr; a kind of another type converts to one of these.
template <class T>
struct kvx_SGuiUtilRowDocVal;

template <>
struct kvx_SGuiUtilRowDocVal<int> {
    static int Get(kvx_CUtilMsgHandler* pMsg, const kvx_CUtilSnkField* pField, int Fallback) {
        return kvx_CUtilSnkAccess::GetInt(pMsg, pField, Fallback);
    }
    static void Set(kvx_CUtilSnkField* pField, int Val) { kvx_CUtilSnkAccess::SetInt(pField, Val); }
    static int GetAt(const kvx_CUtilSnkField* pField, int Idx) {
        return pField->GetIntArr().GetAtDefault(Idx);
    }
    static int Count(const kvx_CUtilSnkField* pField) { return pField->GetIntArr().GetCnt(); }
    static void SetAt(kvx_CUtilSnkField* pField, int Idx, int Val) {
        pField->ModIntArr().SetAtExpand(Idx, Val);
    }
};

template <>
struct kvx_SGuiUtilRowDocVal<float> {
    static float Get(kvx_CUtilMsgHandler* pMsg, const kvx_CUtilSnkField* pField, float Fallback) {
        return kvx_CUtilSnkAccess::GetFloat(pMsg, pField, Fallback);
    }
    static void Set(kvx_CUtilSnkField* pField, float Val) { kvx_CUtilSnkAccess::SetFloat(pField, Val); }
    // A document may hold whole numbers as an int array; they read as the floats they are.
    static float GetAt(const kvx_CUtilSnkField* pField, int Idx) {
        if (pField->GetType() == kvx_EUtilSnkType::IntArray)
            return float(pField->GetIntArr().GetAtDefault(Idx));
        return pField->GetFloatArr().GetAtDefault(Idx);
    }
    static int Count(const kvx_CUtilSnkField* pField) {
        if (pField->GetType() == kvx_EUtilSnkType::IntArray)
            return pField->GetIntArr().GetCnt();
        return pField->GetFloatArr().GetCnt();
    }
    static void SetAt(kvx_CUtilSnkField* pField, int Idx, float Val) {
        pField->ModFloatArr().SetAtExpand(Idx, Val);
    }
};

template <>
struct kvx_SGuiUtilRowDocVal<kvx_CUtilStr> {
    static kvx_CUtilStr Get(kvx_CUtilMsgHandler* pMsg, const kvx_CUtilSnkField* pField,
                            const kvx_CUtilStr& Fallback) {
        return kvx_CUtilSnkAccess::GetStr(pMsg, pField, Fallback);
    }
    static void Set(kvx_CUtilSnkField* pField, const kvx_CUtilStr& Val) {
        kvx_CUtilSnkAccess::SetStr(pField, Val);
    }
    static kvx_CUtilStr GetAt(const kvx_CUtilSnkField* pField, int Idx) {
        return pField->GetStrArr().GetAtDefault(Idx);
    }
    static int Count(const kvx_CUtilSnkField* pField) { return pField->GetStrArr().GetCnt(); }
    static void SetAt(kvx_CUtilSnkField* pField, int Idx, const kvx_CUtilStr& Val) {
        pField->ModStrArr().SetAtExpand(Idx, Val);
    }
};

// A kind whose field holds one value of type T (int, float or kvx_CUtilStr), or one element of the
// field's array of T ("val_idx"), kept when equal to the default only with "req".
template <class T>
class kvx_CGuiUtilRowValue : public kvx_CGuiUtilRowKind {
protected:
    using TDoc = kvx_SGuiUtilRowDocVal<T>;

    // Reads "val_idx" and "req".
    void ReadElemIdxAndReq(kvx_CUtilSnkExtract& Extract) {
        m_ElemIdx = ReadElemIdx(Extract);
        ReadReq(Extract);
    }

    // The document value, or Default where the document holds none: the field is missing, or the
    // element index lies at or past the end of its array. Since an edit to the default deletes the
    // field, a missing field means the default, and showing anything else would mislead. A plain
    // field of another type reads as Default too (the typed getter reports it). pFound, when
    // given, tells whether the document holds the value.
    T ReadDocVal(const T& Default, bool* pFound = nullptr) const {
        kvx_CUtilPtr<kvx_CUtilSnkField> pField = ReadField(m_Required);
        const bool Found = pField && (m_ElemIdx < 0 || m_ElemIdx < TDoc::Count(pField.Get()));
        if (pFound)
            *pFound = Found;
        if (!Found)
            return Default;
        if (m_ElemIdx < 0)
            return TDoc::Get(MsgHandler(), pField.Get(), Default);
        return TDoc::GetAt(pField.Get(), m_ElemIdx);
    }

    // Writes Val. A plain field equal to the default (IsDefault) is deleted unless "req"; an
    // element is always stored, the array growing with zero values.
    void WriteDocVal(const T& Val, bool IsDefault) {
        if (m_ElemIdx >= 0) {
            if (kvx_CUtilPtr<kvx_CUtilSnkField> pField = WriteField())
                TDoc::SetAt(pField.Get(), m_ElemIdx, Val);
        } else if (kvx_CUtilPtr<kvx_CUtilSnkField> pField = FieldToStore(IsDefault)) {
            TDoc::Set(pField.Get(), Val);
        }
    }

    int RowElemIdx() const override { return m_ElemIdx; }

    int m_ElemIdx = -1;
};

// Base of every control: the wxWidgets control class TWx, a dependant of the kind object, with the
// owner eye. The destructor empties every eye on the control first, so the kind object stops
// reaching it before any of its parts go.
template <class TWx>
class kvx_CGuiUtilDepWnd : public TWx, public kvx_CGuiInterfDep {
public:
    template <class... TArgs>
    explicit kvx_CGuiUtilDepWnd(TArgs&&... Args) : TWx(std::forward<TArgs>(Args)...) {}
    ~kvx_CGuiUtilDepWnd() override { EyeNotifDisconnect(); }

    void DepSetOwn(kvx_CGuiInterfOwn* pOwn) override {
        m_Own.EyeAttachTo(pOwn);
        if (auto* pKind = dynamic_cast<kvx_CGuiUtilRowKind*>(pOwn))
            pKind->NoteRowControl(this);
    }

protected:
    // Tells the owner of a user edit: OwnNotifModif, then OwnNotifModifDone, naming this control.
    // Nobody hears it while a refresh holds the suspend guard.
    void NotifyOwner() {
        if (kvx_CGuiInterfOwn* pOwn = m_Own.Get())
            pOwn->OwnNotifModif(this);
        if (kvx_CGuiInterfOwn* pOwn = m_Own.Get())
            pOwn->OwnNotifModifDone(this);
    }

    kvx_CUtilEye<kvx_CGuiInterfOwn> m_Own;
};

// What the row template (kvx_CGuiUtilRow) asks of a control, whatever its window class: to show
// a value of type TShown and give back the one it holds, and its windows.
template <class TShown>
class kvx_CGuiUtilRowCtl : public virtual kvx_CUtilEyeBase {
public:
    // Shows Val, notifying nobody (under the suspend guard).
    virtual void SetVal(const TShown& Val) = 0;
    // The value last shown or last taken from the user.
    virtual TShown GetVal() const = 0;
    // The window the row's sizer holds, and the control as the kind object's dependant.
    virtual wxWindow* GetRowWindow() = 0;
    virtual kvx_CGuiInterfDep* GetRowDep() = 0;
    // The window that gets the keyboard on a jump: the control itself, or the part of a panel
    // where the user types.
    virtual wxWindow* GetFocusWindow() { return GetRowWindow(); }
};

// Base of the control of a row: kvx_CGuiUtilDepWnd over TWx that the row template can drive. A
// control gives SetVal and GetVal, and calls NotifyOwner on each edit of the user.
template <class TWx, class TShown>
class kvx_CGuiUtilRowWnd : public kvx_CGuiUtilDepWnd<TWx>, public kvx_CGuiUtilRowCtl<TShown> {
public:
    using kvx_CGuiUtilDepWnd<TWx>::kvx_CGuiUtilDepWnd;

    wxWindow* GetRowWindow() override { return this; }
    kvx_CGuiInterfDep* GetRowDep() override { return this; }
};

// A control that holds the value it last showed or took from the user. A control gives ShowVal,
// how a value is shown in its widget, and calls TakeEdit (or TakeEveryEdit) with each value the
// user gives.
template <class TWx, class TVal>
class kvx_CGuiUtilRowValWnd : public kvx_CGuiUtilRowWnd<TWx, TVal> {
public:
    using kvx_CGuiUtilRowWnd<TWx, TVal>::kvx_CGuiUtilRowWnd;

    // Keeps and shows Val under the suspend guard, so that the events the widget raises while it
    // changes reach nobody.
    void SetVal(const TVal& Val) override {
        kvx_CGuiUtilSuspendOwn Suspend(this->m_Own);
        m_Val = Val;
        ShowVal(Val);
    }
    TVal GetVal() const override { return m_Val; }

protected:
    // Shows Val in the widget; called by SetVal, with the owner silenced.
    virtual void ShowVal(const TVal& Val) = 0;
    // The user gave Val: it is taken and told only when it differs from the value held, so typing
    // text that stands for the value held notifies nobody.
    void TakeEdit(const TVal& Val) {
        if (Val == m_Val)
            return;
        TakeEveryEdit(Val);
    }
    // The user gave Val: it is taken and told even when it is the value held (a click on a box).
    void TakeEveryEdit(const TVal& Val) {
        m_Val = Val;
        this->NotifyOwner();
    }

    TVal m_Val{};
};

// The row of a kind with one control, written once: PropCreate lays out the help button, the label
// and the control (once: a second call while the control exists is a programming error, asserted),
// DepSetChunk shows the document's value without notifying, an edit in the control is stored and
// told to the outer owner, and DepJumpToInfo focuses the control when its field carries the info.
// Once the window hierarchy has destroyed the control, none of these touch it or the document.
//
// A kind derives from it with TShown, the value as its control holds it, and TBase, its document
// part (kvx_CGuiUtilRowValue<T>, or kvx_CGuiUtilRowKind for a value it reads and writes itself),
// reads its description in PropInit (ReadHead, then ReadElemIdxAndReq and its own fields, then
// CheckForUnknown), and gives only what is particular to it:
//   MakeCtl(parent)   its control, a new kvx_CGuiUtilRowWnd (sized as the kind wants it);
//   ShownVal()        the value to show for the bound document;
//   StoreVal(shown)   writes the value the user gave into the document (or deletes the field);
//   RowFlags()        the sizer flags of the row's windows, when not centred ones.
template <class TShown, class TBase>
class kvx_CGuiUtilRow : public TBase {
public:
    void PropCreate(wxWindow* pParent, wxSizer* pSizer) override {
        wxCHECK_RET(!m_Ctl.Get(), "PropCreate called again while the row's control exists");
        this->CreateHelpAndLabel(pParent, pSizer, RowFlags());
        TCtl* pCtl = MakeCtl(pParent);
        m_Ctl.EyeAttachTo(pCtl);
        pCtl->GetRowDep()->DepSetOwn(this);
        kvx_GuiUtilRowAdd(pSizer, pCtl->GetRowWindow(), RowFlags());
    }
    void DepSetChunk(kvx_CUtilSnkChunk* pChunk) override {
        this->m_pChunk = pChunk;
        if (TCtl* pCtl = m_Ctl.Get())
            pCtl->SetVal(ShownVal());
    }
    bool DepJumpToInfo(const kvx_CUtilStr& Info) override {
        TCtl* pCtl = m_Ctl.Get();
        return this->JumpToField(Info, pCtl ? pCtl->GetFocusWindow() : nullptr);
    }
    // The dependant argument is not used: the value is always the control's.
    void OwnNotifModif(kvx_CGuiInterfDep*) override {
        TCtl* pCtl = m_Ctl.Get();
        if (!pCtl)
            return;
        StoreVal(pCtl->GetVal());
        this->NotifyOuterModif();
    }

protected:
    using TCtl = kvx_CGuiUtilRowCtl<TShown>;

    virtual TCtl* MakeCtl(wxWindow* pParent) = 0;
    virtual TShown ShownVal() const = 0;
    virtual void StoreVal(const TShown& Val) = 0;
    virtual int RowFlags() const { return kvx_GuiUtilRowFlags; }

    // The control while it exists, else null.
    TCtl* Ctl() const { return m_Ctl.Get(); }

private:
    kvx_CUtilEye<TCtl> m_Ctl;
};
