#pragma once

#include <QString>
#include <QVariant>

class QComboBox;
class QWidget;

namespace zefra {

// The first list entry at or after start that matches the search text by the mode, or -1:
// "Whole" (equal), "Left" (begins with), "InStr" (contains), all case ignored; "ItemData" (the
// entry's item data equals the leading number of the text); "ItemDataLeft" (the item data as 9
// digits, cut to the text's length, equals that number). A missing (invalid) search takes the combo
// box's own text; an empty search finds nothing unless emptyAllowed.
int giComboBox_FindItem(const QComboBox* combo, const QVariant& search = QVariant(), bool emptyAllowed = false,
                        int start = 0, const QString& mode = QStringLiteral("Whole"));

// True when the path names an existing folder (an empty one too); a trailing separator changes
// nothing; an empty or missing path is false.
bool gbFolderExists(const QVariant& path);

// Unloads every loaded window, the last loaded first.
void gUnloadAllForms();

// Centres the window on its screen without changing its size.
void gCenterForm(QWidget* window);
// The width a window needs for the window system to show its caption whole: the caption in the
// desktop's font in bold and room for the title bar's icon and buttons.
int giWindow_CaptionNeed(const QWidget* window);

// Selects the whole text of a text box or combo box.
void gSelectAllText(QWidget* control);

// A caption in a toolbar (a caption box or a label) as wide as its text, with a little room before
// the control after it: a box in a toolbar takes all the room left, which puts its text far from its
// control.
void gToolbarCaption_Fit(QWidget* caption);

// The record toolbar's position toggle (a double-click on it): docks it at the top of the window, or
// back where it was at the bottom, and moves the person frame and the tab control by its height; the
// fitness frame keeps the person frame's top. Nothing is stored: a window opens with it at the bottom.
void gToolbar_TogglePosition(QWidget* toolbar, QWidget* personFrame, QWidget* fitnessFrame, QWidget* tabs);

} // namespace zefra
