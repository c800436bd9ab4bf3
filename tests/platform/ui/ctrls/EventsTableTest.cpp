// The events table of the masked edit, spin edit, buttons, page control, tool button, list view,
// tree view, tab set, menus and grid: for each, what a change in code or a user action fires,
// by the original platform's rules. Each row makes a control on a shown, active form, prepares
// it, then records every notify event of the control (and the typed events the row hooks up)
// while the action runs.
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/Tabs.h"
#include "common/EventsTable.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kv;

namespace {

using test::EventRow;
using test::RecordEvent;
using test::doing;
using test::makeOn;
using test::prepared;

// The point is in the coordinates of the widget passed in, so callers must pass the widget that
// their rectangle was measured in.
void userClickAt(QWidget* widget, QPoint at) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at); }
// Keys go to whichever widget has the focus, so a row that uses this or userType must call
// SetFocus while it prepares the control.
void userKey(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
// Sends one key click per character, so typing "20" into an edit can fire OnChange twice.
void userType(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text)); }

// A page control with three sheets whose OnShow and OnHide are recorded as "A.OnShow" and so on.
TPageControl* threePages(TForm& form)
{
    // The first sheet, A, is the active one when the action starts, which is why the rows that
    // switch pages expect A.OnHide. The new page's OnShow comes before it: going to index 2 gives
    // C.OnShow, then A.OnHide. Hiding A's tab moves on to B in the same way.
    auto* pages = makeOn<TPageControl>(form);
    for (const char* name : {"A", "B", "C"}) {
        auto* sheet = new TTabSheet(&form);
        sheet->SetName(std::string("ts") + name);
        sheet->SetCaption(std::string("页") + name);
        sheet->SetPageControl(pages);
        // The handlers run long after the loop, so each lambda keeps its own copy of the tag. The
        // tag is the bare letter, not the component name such as tsA.
        const std::string tag = name;
        sheet->OnShow = TNotifyEvent([tag](TObject*) { RecordEvent(tag + ".OnShow"); });
        sheet->OnHide = TNotifyEvent([tag](TObject*) { RecordEvent(tag + ".OnHide"); });
    }
    // Hooked by hand because its signature is not that of a notify event. The bool is left alone,
    // so the change goes ahead. User clicks and SelectNextPage reach this event; setting the
    // active page in code does not.
    pages->OnChanging = TTabChangingEvent([](TObject*, bool&) { RecordEvent("OnChanging"); });
    return pages;
}

// A report list view with two items whose typed events are recorded.
TListView* twoItems(TForm& form)
{
    auto* list = makeOn<TListView>(form);
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption("名称");
    list->Items()->Add()->SetCaption("甲");
    list->Items()->Add()->SetCaption("乙");
    // The kind of change becomes part of the recorded name, so a row can tell a selection from a
    // text change. Whatever is neither ctState nor ctText is recorded as ctImage.
    list->OnChange = TLVChangeEvent([](TObject*, TListItem*, TItemChange change) {
        RecordEvent(change == ctState ? "OnChange(ctState)" : change == ctText ? "OnChange(ctText)" : "OnChange(ctImage)");
    });
    // The bool is not touched, so no change is refused. Setting a caption passes through here
    // before OnChange(ctText), while adding a sub-item gives OnChange(ctText) alone.
    list->OnChanging = TLVChangingEvent([](TObject*, TListItem*, TItemChange, bool&) { RecordEvent("OnChanging"); });
    // Records the caption with the new state, for example OnSelectItem(乙,true), so that
    // deselecting one item and selecting another can be told apart.
    list->OnSelectItem = TLVSelectItemEvent([](TObject*, TListItem* item, bool selected) {
        RecordEvent("OnSelectItem(" + item->Caption() + (selected ? ",true)" : ",false)"));
    });
    return list;
}

QPoint listRowCenter(TListView& list, int row)
{
    // The Qt view is a child of the control's peer. visualRect answers in viewport coordinates, so
    // the click has to go to the view's viewport and not to the peer.
    auto* view = list.Peer()->findChild<QTreeView*>();
    return view->visualRect(view->model()->index(row, 0)).center();
}

const std::vector<EventRow>& Rows()
{
    // Each row holds a name, a function that makes and prepares the control on the form, the
    // action, and the expected events; an empty list means that the action must fire nothing. The
    // rows store functions, so no control exists until a row runs. The table is built once, on the
    // first call.
    static const std::vector<EventRow> rows = {
        // ---- TMaskEdit
        {"MaskEditTextSetInCode", prepared<TMaskEdit>([](TMaskEdit& e) { e.SetEditMask("9999/99/99;1;_"); }),
         doing<TMaskEdit>([](TMaskEdit& e) { e.SetText("2005/01/19"); }), {"OnChange"}},
        {"MaskEditSameTextSetInCode",
         prepared<TMaskEdit>([](TMaskEdit& e) {
             e.SetEditMask("9999/99/99;1;_");
             // The same text is already in place before the action, so setting it again changes
             // nothing and no OnChange is expected.
             e.SetText("2005/01/19");
         }),
         doing<TMaskEdit>([](TMaskEdit& e) { e.SetText("2005/01/19"); }), {}},
        {"MaskEditUnmaskedTextSetInCode", prepared<TMaskEdit>([](TMaskEdit&) {}),
         doing<TMaskEdit>([](TMaskEdit& e) { e.SetText("甲"); }), {"OnChange"}},
        {"MaskEditMaskSetShowsLiterals", prepared<TMaskEdit>([](TMaskEdit&) {}),
         doing<TMaskEdit>([](TMaskEdit& e) { e.SetEditMask("9999/99/99;1;_"); }), {"OnChange"}},
        {"MaskEditUserTypes",
         prepared<TMaskEdit>([](TMaskEdit& e) {
             e.SetEditMask("9999/99/99;1;_");
             // Focus is taken during preparation, which keeps OnEnter out of the record. The two
             // accepted digits then give one OnChange each.
             e.SetFocus();
         }),
         [](TControl&) { userType("20"); }, {"OnChange", "OnChange"}},
        {"MaskEditUserTypesRefusedCharacter",
         prepared<TMaskEdit>([](TMaskEdit& e) {
             // The mask accepts digits at its first position, so the letter x is refused, the text
             // stays as it was and nothing fires.
             e.SetEditMask("9999/99/99;1;_");
             e.SetFocus();
         }),
         [](TControl&) { userType("x"); }, {}},

        // ---- TSpinEdit
        {"SpinValueSetInCode", prepared<TSpinEdit>([](TSpinEdit&) {}),
         doing<TSpinEdit>([](TSpinEdit& s) { s.SetValue(5); }), {"OnChange"}},
        {"SpinSameValueSetInCode", prepared<TSpinEdit>([](TSpinEdit& s) { s.SetValue(5); }),
         doing<TSpinEdit>([](TSpinEdit& s) { s.SetValue(5); }), {}},
        {"SpinUserPressesUp", prepared<TSpinEdit>([](TSpinEdit& s) { s.SetFocus(); }),
         [](TControl&) { userKey(Qt::Key_Up); }, {"OnChange"}},
        {"SpinUserTypes", prepared<TSpinEdit>([](TSpinEdit& s) { s.SetFocus(); }),
         [](TControl&) { userType("7"); }, {"OnChange"}},
        {"SpinUserTypesLetter", prepared<TSpinEdit>([](TSpinEdit& s) { s.SetFocus(); }),
         [](TControl&) { userType("a"); }, {}},

        // ---- TSpeedButton
        {"SpeedButtonDownSetInCode", prepared<TSpeedButton>([](TSpeedButton& b) { b.SetGroupIndex(2); }),
         doing<TSpeedButton>([](TSpeedButton& b) { b.SetDown(true); }), {}},
        {"SpeedButtonClickInCode", prepared<TSpeedButton>([](TSpeedButton&) {}),
         doing<TSpeedButton>([](TSpeedButton& b) { b.Click(); }), {"OnClick"}},
        {"SpeedButtonUserClicks", prepared<TSpeedButton>([](TSpeedButton& b) { b.SetGroupIndex(2); }),
         [](TControl& c) { userClickAt(c.Peer(), QPoint(4, 4)); }, {"OnClick"}},

        // ---- TBitBtn
        {"BitBtnClickInCode", prepared<TBitBtn>([](TBitBtn& b) { b.SetKind(bkOK); }),
         doing<TBitBtn>([](TBitBtn& b) { b.Click(); }), {"OnClick"}},
        {"BitBtnKindSet", prepared<TBitBtn>([](TBitBtn&) {}), doing<TBitBtn>([](TBitBtn& b) { b.SetKind(bkCancel); }),
         {}},

        // ---- TPageControl
        {"PageActivePageSetInCode", threePages,
         doing<TPageControl>([](TPageControl& p) { p.SetActivePage(p.Pages(2)); }), {"C.OnShow", "A.OnHide"}},
        {"PageActivePageIndexSetInCode", threePages,
         doing<TPageControl>([](TPageControl& p) { p.SetActivePageIndex(1); }), {"B.OnShow", "A.OnHide"}},
        {"PageUserClicksTab", threePages,
         doing<TPageControl>([](TPageControl& p) {
             // Clicks four pixels inside the corner of B's tab. The control was not focused
             // beforehand, so OnEnter comes first. Unlike a switch in code, the click also brings
             // OnChanging before the pages swap and OnChange after, with OnClick last.
             const TRect r = p.TabRect(1);
             userClickAt(p.Peer(), QPoint(r.Left + 4, r.Top + 4));
         }),
         {"OnEnter", "OnChanging", "B.OnShow", "A.OnHide", "OnChange", "OnClick"}},
        {"PageUserClicksActiveTab", threePages,
         doing<TPageControl>([](TPageControl& p) {
             // Tab 0 is already active, so the click gives focus and OnClick but no page or change
             // events.
             const TRect r = p.TabRect(0);
             userClickAt(p.Peer(), QPoint(r.Left + 4, r.Top + 4));
         }),
         {"OnEnter", "OnClick"}},
        {"PageSelectNextPage", threePages, doing<TPageControl>([](TPageControl& p) { p.SelectNextPage(true); }),
         {"OnChanging", "B.OnShow", "A.OnHide", "OnChange"}},
        {"PageActiveTabHidden", threePages,
         doing<TPageControl>([](TPageControl& p) { p.Pages(0)->SetTabVisible(false); }), {"B.OnShow", "A.OnHide"}},

        // ---- TToolButton
        {"ToolButtonClickInCode",
         [](TForm& form) {
             // The button needs a tool bar as its parent, so the bar is placed on the form first.
             // The button is what gets returned, so its events are recorded and not those of the
             // bar.
             auto* bar = makeOn<TToolBar>(form);
             auto* button = new TToolButton(&form);
             button->SetParent(bar);
             return button;
         },
         doing<TToolButton>([](TToolButton& b) { b.Click(); }), {"OnClick"}},
        {"ToolButtonUserClicks",
         [](TForm& form) {
             auto* bar = makeOn<TToolBar>(form);
             auto* button = new TToolButton(&form);
             button->SetParent(bar);
             // Returning the button also makes its own peer the target of the click, so the point
             // (4, 4) is measured from the button's corner.
             return button;
         },
         [](TControl& c) { userClickAt(c.Peer(), QPoint(4, 4)); }, {"OnClick"}},

        // ---- TListView
        {"ListViewSelectedSetInCode", twoItems,
         doing<TListView>([](TListView& l) { l.Items()->Item(1)->SetSelected(true); }),
         {"OnChanging", "OnChange(ctState)", "OnSelectItem(乙,true)"}},
        {"ListViewOtherSelectedInCode",
         [](TForm& form) {
             TListView* list = twoItems(form);
             // Selected before recording starts, so the action has something to deselect. Moving
             // to item 1 then reports 甲 as false before 乙 as true, each after its own
             // OnChange(ctState), but with a single OnChanging for both.
             list->Items()->Item(0)->SetSelected(true);
             return list;
         },
         doing<TListView>([](TListView& l) { l.Items()->Item(1)->SetSelected(true); }),
         {"OnChanging", "OnChange(ctState)", "OnSelectItem(甲,false)", "OnChange(ctState)", "OnSelectItem(乙,true)"}},
        {"ListViewCaptionSetInCode", twoItems,
         doing<TListView>([](TListView& l) { l.Items()->Item(0)->SetCaption("丙"); }),
         {"OnChanging", "OnChange(ctText)"}},
        {"ListViewSubItemAddedInCode", twoItems,
         doing<TListView>([](TListView& l) { l.Items()->Item(0)->SubItems()->Add("1"); }), {"OnChange(ctText)"}},
        {"ListViewUserClicksItem", twoItems,
         doing<TListView>([](TListView& l) {
             // Row 1 is 乙. The click goes to the viewport because listRowCenter measures there; it
             // fires the same selection events as the change in code, with OnEnter before them and
             // OnClick after.
             auto* view = l.Peer()->findChild<QTreeView*>();
             userClickAt(view->viewport(), listRowCenter(l, 1));
         }),
         {"OnEnter", "OnChanging", "OnChange(ctState)", "OnSelectItem(乙,true)", "OnClick"}},

        // ---- TTreeView
        {"TreeViewSelectedSetInCode",
         [](TForm& form) {
             auto* tree = makeOn<TTreeView>(form);
             tree->Items()->Add(nullptr, "根");
             // The typed event carries the node, so its text is recorded and the row proves which
             // node was reported, not just that something changed.
             tree->OnChange = TTVChangedEvent([](TObject*, TTreeNode* node) { RecordEvent("OnChange(" + node->Text() + ")"); });
             return tree;
         },
         doing<TTreeView>([](TTreeView& t) { t.Items()->Item(0)->SetSelected(true); }), {"OnChange(根)"}},
        {"TreeViewUserClicksNode",
         [](TForm& form) {
             auto* tree = makeOn<TTreeView>(form);
             tree->Items()->Add(nullptr, "根");
             tree->OnChange = TTVChangedEvent([](TObject*, TTreeNode* node) { RecordEvent("OnChange(" + node->Text() + ")"); });
             return tree;
         },
         doing<TTreeView>([](TTreeView& t) {
             // Here the peer itself is the tree widget, unlike the list view, whose view is a
             // child of its peer. The static_cast is not checked at run time, so it must be kept
             // in step with the peer's type.
             auto* widget = static_cast<QTreeWidget*>(t.Peer());
             userClickAt(widget->viewport(), widget->visualItemRect(widget->topLevelItem(0)).center());
         }),
         {"OnEnter", "OnChange(根)", "OnClick"}},

        // ---- TTabSet
        {"TabSetTabIndexSetInCode",
         prepared<TTabSet>([](TTabSet& t) {
             t.Tabs()->Add("一");
             t.Tabs()->Add("二");
             // Records the index being moved to: SetTabIndex(1) gives OnChange(1), and OnClick
             // follows once the change is allowed.
             t.OnChange = TTabChangeEvent([](TObject*, int tab, bool&) { RecordEvent("OnChange(" + std::to_string(tab) + ")"); });
         }),
         doing<TTabSet>([](TTabSet& t) { t.SetTabIndex(1); }), {"OnChange(1)", "OnClick"}},
        {"TabSetRefusedChange",
         prepared<TTabSet>([](TTabSet& t) {
             t.Tabs()->Add("一");
             t.Tabs()->Add("二");
             t.OnChange = TTabChangeEvent([](TObject*, int, bool& allow) {
                 RecordEvent("OnChange");
                 // Refusing the change ends the sequence: OnChange is recorded, but the OnClick of
                 // the row above does not follow.
                 allow = false;
             });
         }),
         doing<TTabSet>([](TTabSet& t) { t.SetTabIndex(1); }), {"OnChange"}},
        {"TabSetTabsChangedInCode", prepared<TTabSet>([](TTabSet&) {}),
         doing<TTabSet>([](TTabSet& t) { t.Tabs()->Add("一"); }), {}},

        // ---- TStringGrid
        {"GridColSetInCode",
         prepared<TStringGrid>([](TStringGrid& g) {
             // Records column, then row. SetCol(3) changes the column alone, so the row stays at 1
             // and the result is OnSelectCell(3,1).
             g.OnSelectCell = TSelectCellEvent([](TObject*, int col, int row, bool&) {
                 RecordEvent("OnSelectCell(" + std::to_string(col) + "," + std::to_string(row) + ")");
             });
         }),
         doing<TStringGrid>([](TStringGrid& g) { g.SetCol(3); }), {"OnSelectCell(3,1)"}},
        {"GridCellsSetInCode", prepared<TStringGrid>([](TStringGrid&) {}),
         doing<TStringGrid>([](TStringGrid& g) { g.SetCells(1, 1, "甲"); }), {}},
        {"GridUserMovesRight",
         prepared<TStringGrid>([](TStringGrid& g) {
             // The key press needs the focus. The selection starts at cell (1,1), so one step
             // right asks for OnSelectCell(2,1).
             g.SetFocus();
             g.OnSelectCell = TSelectCellEvent([](TObject*, int col, int row, bool&) {
                 RecordEvent("OnSelectCell(" + std::to_string(col) + "," + std::to_string(row) + ")");
             });
         }),
         [](TControl&) { userKey(Qt::Key_Right); }, {"OnSelectCell(2,1)"}},
    };
    return rows;
}

// Adds nothing to the shared fixture; the separate type gives this table its own suite name in
// GoogleTest.
class CtrlsEventsTable : public test::EventsTableFixture {};

// Runs once for each row of the table; making the control, acting and comparing are left to the
// fixture's RunRow.
TEST_P(CtrlsEventsTable, FiresWhatThePlatformFires)
{
    RunRow();
}

// The row name becomes the last part of the test name, as in
// Controls/CtrlsEventsTable.FiresWhatThePlatformFires/SpinUserTypes. GoogleTest therefore needs
// each name to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Controls, CtrlsEventsTable, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
