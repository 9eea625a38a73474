#pragma once

// The parts Jotwell's paged dialogs (note editor, settings, document properties) are built
// from: the page selector tree, pages with a header strip, rows of a bold right-aligned
// label and a field, and the font list whose names are drawn in their own faces.

#include <QComboBox>
#include <QIcon>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// A field's label: bold, right-aligned, boxed; 128 pixels or what the text needs.
QLabel* DialogFieldLabel(const QString& text, QWidget* parent, bool required = false);
// The strip at the top of every page: a 32-pixel picture and the page's title.
QWidget* DialogHeaderStrip(const QIcon& icon, const QString& title, QWidget* parent);
// A page for book with its header strip; content receives the layout its rows go into.
QWidget* DialogPage(const char* name, const QIcon& icon, const QString& title, QStackedWidget* book,
                    QVBoxLayout** content);
void DialogRow(QVBoxLayout* layout, QLabel* label, QWidget* field);
// A row whose field is tall (a memo): the label stands at its top, as high as a one-line
// row's label; the row takes the given share of the room left.
void DialogTallRow(QVBoxLayout* layout, QLabel* label, QWidget* field, int stretch = 0);
QLineEdit* DialogLineEdit(const char* name, const QString& hint, QWidget* parent);
// An edit with its button at the right, as one field of a row.
QWidget* DialogEditWithButton(QLineEdit* edit, QToolButton* button, QWidget* parent);
QToolButton* DialogSmallButton(const char* name, const QIcon& icon, const QString& hint,
                               QWidget* parent);
// The dark page selector on the left, with nodes in the given pixel size.
QTreeWidget* DialogPageSelector(QWidget* parent, int width, int fontPixels, int rowHeight);
// A node of the page selector that shows page.
void AddSelectorNode(QTreeWidget* selector, const QString& text, const QIcon& icon, int page);
// The dark background of a paged dialog.
void PaintDialogBackground(QWidget* dialog);
// The selector on the left, the book on the right and the OK / Cancel box below them; the
// box is returned for its buttons' connections.
QDialogButtonBox* LayOutPagedDialog(QWidget* dialog, QTreeWidget* selector, QStackedWidget* book);
// Every field label of dialog as wide as the widest one.
void AlignDialogLabels(QWidget* dialog);

// An editable list of the installed font families, each drawn in its own face, 16 pixels
// high.
class TFontNameBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFontNameBox(QWidget* parent = nullptr);
    // Fills the list with the installed families (once; cheap afterwards).
    void FillFonts();
};
