#pragma once

#include "platform/engine/SqlFragment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

namespace platform::ui {
class DataControl;
class GridColumn;
}

// A window's controls declared as tables and made by one builder: each control with its name, its
// place in twips (as the layouts give them), its caption, the frame it lies in; data controls with
// their table and record source; grids, drop-down lists and data combos with their columns. The
// declarations stay with the window so that a test checks every field against the schema and every
// caption against its control in the shipped font.
namespace zefra::forms {

struct Twips {
    int left = 0;
    int top = 0;
    int width = 0; // 0: no geometry of its own (a layout places it)
    int height = 0;
};

// One column of a grid, a drop-down list or a data combo.
struct Column {
    QString caption = {};
    QString field = {}; // empty: unbound
    int width = 1440;
    QString mask = {};   // edit mask
    QString format = {}; // number format
    bool locked = false;
    bool checkBox = false;
    bool button = false;
    QString dropDown = {}; // the name of the window's drop-down list that serves it
    bool autoDropDown = false;
    QList<std::pair<QString, QString>> valueItems = {}; // shown text, stored value
    QString requiredStyle = {}; // heading style of a required column ("*" caption)
    bool copy = false; // Duplicate copies it into the new row (never an audit column or the row's id)
    bool growsToData = false; // the width may not hold the data: the column grows to it
    // A column that a pick from a drop-down list of the window fills, besides the column the list
    // serves: the list's name and the field of its row the pick writes here (the window check holds
    // the column to the longest value the list offers).
    std::pair<QString, QString> filledByPick = {};
};

// The columns of a grid whose Duplicate copies the whole row.
QList<Column> copiedWhole(QList<Column> columns);

// One control. Made through control() below, which ties it to the window's member.
struct Control {
    QString name = {};
    Twips at = {};
    QString caption = {};
    QString parent = {}; // the frame it lies in; empty: the window
    QString buddy = {};  // a caption's control: a label's access key reaches it; the window check holds the caption to it
    QString tip = {};
    double points = 0; // font size; 0: the window's font
    bool bold = false;
    bool editable = false; // combo boxes: typing allowed (never completing to an item)
    // Data controls: the table its rows come from, and the record source set when built.
    QString table = {};
    platform::engine::SqlFragment source = {};
    // Grids, drop-downs, data combos: the data control (by name), the columns, the bound field.
    QString data = {};
    QList<Column> columns = {};
    QString listField = {};
    int index = -1; // a control-array item: objectName "name(index)", property Index
    // Controls this one lies over or under on purpose (by objectName), e.g. two that show in turn.
    QStringList shares = {};
    std::function<QWidget*(QWidget* window, QWidget* parent)> make = {};
};

// Ties a declared control to a member of the window (of the member's widget type).
template <class S, class W>
Control control(W* S::*member, Control c)
{
    c.make = [member](QWidget* window, QWidget* parent) -> QWidget* {
        auto* w = new W(parent);
        static_cast<S*>(window)->*member = w;
        return w;
    };
    return c;
}

// The same for item `index` of a member array (slot index - base).
template <class S, class W, std::size_t N>
Control item(std::array<W*, N> S::*member, int index, int base, Control c)
{
    c.index = index;
    const auto slot = static_cast<std::size_t>(index - base);
    c.make = [member, slot](QWidget* window, QWidget* parent) -> QWidget* {
        auto* w = new W(parent);
        (static_cast<S*>(window)->*member)[slot] = w;
        return w;
    };
    return c;
}

// Makes the controls in order (frames before their contents), then links buddies, data controls
// and drop-downs. The declarations are kept with the window.
void build(QWidget* window, const QList<Control>& controls);

// What a person would find wrong with the window as it shows (platform/ui/LayoutCheck.h), with
// the controls declared to share space left to share it, and each caption held to the control it
// stands for: its declared buddy, or for a label "lblX" the control "txtX", "medX", "cboX",
// "cbosX" or "lstX". build() runs it once the window first
// shows: the faults are logged and handed to the report set below (tests fail on them).
QStringList layoutFaults(const QWidget* window);
// Where the check at first show hands the faults it found ("window: fault; fault"), besides the
// log; returns the report set before.
std::function<void(const QString&)> setLayoutFaultReport(std::function<void(const QString&)> report);

// What was declared for a window, with the widget made of each.
struct Built {
    QWidget* widget = nullptr;
    Control control;
};
QList<Built> declared(const QWidget* window);

// The objectName of a declared control ("datOrgs_Level(2)").
QString objectNameOf(const Control& c);
// The name the error sources use for a control: parentheses dropped ("datOrgs_Level2").
QString sourceName(const QWidget* control);

// The property by which a control names its own error source after the window's caption
// (".datNWCGs_Validate"); without it the source is "." + sourceName + "_Error".
inline constexpr const char* kErrorSourceProperty = "ErrorSource";

// Controls that only feed lists (data controls not in `pairs`, drop-down lists, data combos' data
// controls) report their failures to the window: gError_Handler with the window's caption, a point,
// the control's source name and "_Error". A list whose window answers it already (its events set)
// keeps that answerer, so a failure is reported once.
void routeListErrors(QWidget* window, const QList<const QObject*>& pairs = {});
// That report, for a window answering a list's failure itself: the response kDataErrContinue.
int reportListError(QWidget* window, const QWidget* control, int dataErr);
// The first refresh of the window's data controls that have a record source; a failure is
// reported as above.
void refreshLists(QWidget* window);
// A refresh of each of these lists that has a record source; a failure is reported under the
// caption given, a point, the list's source name and "_Error", and the others are still read.
void refreshEach(const QList<platform::ui::DataControl*>& lists, const QString& caption);

} // namespace zefra::forms
