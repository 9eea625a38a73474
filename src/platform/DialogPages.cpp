/*
 * Builds the widgets and layouts of a paged dialog and returns them for the caller to put
 * together. Rows go into the layout that DialogPage hands out through content, and
 * LayOutPagedDialog sets the selector beside the book and adds the buttons. Field labels are
 * marked with a property when they are made, and AlignDialogLabels finds them by it, so it has to
 * run after the last label is built. Nothing is connected here: turning pages and answering the
 * buttons is left to the caller.
 */
#include "platform/DialogPages.h"

#include "platform/Look.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each font name drawn in its own face, 16 pixels high.
class FontNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Takes the width from the base class but fixes the height, so a face with tall metrics cannot
    // stretch its row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 16);
    }
    // Draws the whole row without calling the base class, so the background and the selection
    // colours have to be set here too.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        const QString name = index.data(Qt::DisplayRole).toString();
        // Measured in the list's own font rather than the face, so the text box has the same
        // height for every name. With a row of 16 pixels and a measured height of 14, the box
        // starts 8 - 7 = 1 pixel below the row's top.
        const int measured = QFontMetrics(option.font).height();
        QFont face(name);
        face.setPixelSize(13);
        painter->setFont(face);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text(option.rect.left() + 2,
                         option.rect.top() + option.rect.height() / 2 - measured / 2,
                         option.rect.width() - 2, measured);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
    }
};

} // namespace

QLabel* DialogFieldLabel(const QString& text, QWidget* parent, bool required) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::Box);
    MakeHeadingLabel(label);
    // Done before the width is worked out, so that the copy measured below is italic too.
    if (required) {
        QFont font = label->font();
        font.setItalic(true);
        font.setUnderline(true);
        label->setFont(font);
    }
    // 128 pixels, or what the bold text needs; the dialog then lines them all up.
    QFont bold = label->font();
    bold.setBold(true);
    // The 16 is room beyond the text: a bold text of 100 pixels asks for 116 and gets 128, one of
    // 130 gets 146.
    label->setFixedWidth(std::max(128, QFontMetrics(bold).horizontalAdvance(text) + 16));
    // The mark AlignDialogLabels looks for; other labels, such as a page's caption, keep their own
    // width.
    label->setProperty("fieldLabel", true);
    return label;
}

QWidget* DialogHeaderStrip(const QIcon& icon, const QString& title, QWidget* parent) {
    auto* strip = new QWidget(parent);
    // A plain child widget does not fill its background by itself; without this the window colour
    // set below would not show.
    strip->setAutoFillBackground(true);
    // A strip a shade off the page, its text in the look's text colour.
    QPalette p = strip->palette();
    const QColor page = p.color(QPalette::Window);
    // darker(112) divides the brightness by 1.12, so a page of value 224 gets a strip of about
    // 200.
    p.setColor(QPalette::Window, DarkLook() ? QColor(0x30, 0x30, 0x30) : page.darker(112));
    strip->setPalette(p);
    auto* picture = new QLabel(strip);
    picture->setPixmap(icon.pixmap(32, 32));
    auto* caption = new QLabel(title, strip);
    caption->setFixedHeight(21);
    MakeHeadingLabel(caption);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(picture);
    layout->addWidget(caption, 1);
    return strip;
}

QWidget* DialogPage(const char* name, const QIcon& icon, const QString& title, QStackedWidget* book,
                    QVBoxLayout** content) {
    // Being a child of book does not make this one of its stacked pages; the caller still has to
    // add it with addWidget.
    auto* page = new QWidget(book);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DialogHeaderStrip(icon, title, page));
    // Made without a parent because addLayout hands it to the page's layout; its stretch of 1
    // gives it the height the header strip leaves.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(body, 1);
    *content = body;
    return page;
}

void DialogRow(QVBoxLayout* layout, QLabel* label, QWidget* field) {
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(field, 1);
    layout->addLayout(row);
}

void DialogTallRow(QVBoxLayout* layout, QLabel* label, QWidget* field, int stretch) {
    // A temporary line edit supplies the height of a one-line field in the current style and font.
    label->setMinimumHeight(QLineEdit().sizeHint().height());
    auto* row = new QHBoxLayout;
    row->addWidget(label, 0, Qt::AlignTop);
    row->addWidget(field, 1);
    layout->addLayout(row, stretch);
}

QLineEdit* DialogLineEdit(const char* name, const QString& hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setToolTip(hint);
    return edit;
}

// The row layout moves edit and button under field, whatever parent they were created with.
QWidget* DialogEditWithButton(QLineEdit* edit, QToolButton* button, QWidget* parent) {
    auto* field = new QWidget(parent);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return field;
}

QToolButton* DialogSmallButton(const char* name, const QIcon& icon, const QString& hint,
                               QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setFixedSize(28, 28);
    return button;
}

QTreeWidget* DialogPageSelector(QWidget* parent, int width, int fontPixels, int rowHeight) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("tvSelector"));
    tree->setFixedWidth(width);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setIconSize(QSize(32, 32));
    tree->setMouseTracking(true);
    tree->setToolTip(QStringLiteral("Click to select properties page"));
    tree->setStyleSheet(QStringLiteral("QTreeWidget { background: palette(window); color: "
                                       "palette(window-text); border: none; }"
                                       "QTreeWidget::item { height: %1px; }"
                                       "QTreeWidget::item:hover { background: palette(midlight); }"
                                       "QTreeWidget::item:selected { background: "
                                       "palette(highlight); color: palette(highlighted-text); }")
                            .arg(rowHeight));
    QFont font = tree->font();
    font.setPixelSize(fontPixels);
    tree->setFont(font);
    return tree;
}

void AddSelectorNode(QTreeWidget* selector, const QString& text, const QIcon& icon, int page) {
    auto* node = new QTreeWidgetItem(selector, {text});
    node->setIcon(0, icon);
    // The page number is kept in column 0 under UserRole, for the code that turns the book when a
    // node is selected.
    node->setData(0, Qt::UserRole, page);
}

void PaintDialogBackground(QWidget* dialog) {
    dialog->setAutoFillBackground(true);
}

// Expects a dialog that has no layout yet, since a widget holds only one. Extra width goes to the
// book through its stretch of 1.
QDialogButtonBox* LayOutPagedDialog(QWidget* dialog, QTreeWidget* selector, QStackedWidget* book) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("ButtonPanel1"));
    auto* top = new QHBoxLayout;
    top->addWidget(selector);
    top->addWidget(book, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    return buttons;
}

// Takes two passes, because the widest label is known only after all have been seen: widths of
// 128, 146 and 128 all become 146. The search goes through nested children, so labels on hidden
// pages count as well.
void AlignDialogLabels(QWidget* dialog) {
    int widest = 0;
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (const QLabel* label : labels)
        if (label->property("fieldLabel").toBool())
            widest = std::max(widest, label->width());
    for (QLabel* label : labels)
        if (label->property("fieldLabel").toBool())
            label->setFixedWidth(widest);
}

TFontNameBox::TFontNameBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Keeps a typed name out of the list. An entry added that way would also make FillFonts take
    // the list for filled.
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new FontNameDelegate(this));
}

void TFontNameBox::FillFonts() {
    if (count() == 0)
        addItems(QFontDatabase::families());
}
