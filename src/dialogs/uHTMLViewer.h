#pragma once

// The help window: local HTML pages in a text browser. Links between pages are followed in
// the same window, web and mail links go to the desktop, and pictures are looked up beside
// the page that shows them.

#include <QDialog>
#include <QTextBrowser>

class QDialogButtonBox;
class QPushButton;
class TfrmDLGHTMLViewer;

// The text browser of the help window: it asks the window for every picture and style sheet.
class THTMLPanel : public QTextBrowser {
    Q_OBJECT
public:
    THTMLPanel(TfrmDLGHTMLViewer* owner, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    TfrmDLGHTMLViewer* m_owner;
};

class TfrmDLGHTMLViewer : public QDialog {
    Q_OBJECT
public:
    // history: a Back button and Alt+Left go back along the links followed (the user's
    // choice, TConveniences::HelpHistory); without it the window has no way back.
    explicit TfrmDLGHTMLViewer(QWidget* owner = nullptr, bool history = false);

    THTMLPanel* htmViewer;
    QDialogButtonBox* ButtonPanel1;
    QPushButton* btnBack; // only with history, else null

    // Shows the page at path when there is such a file; otherwise the window keeps what it
    // shows.
    void OpenFile(const QString& path);
    // The page shown last: relative addresses are taken in its folder.
    QString PagePath() const { return m_pagePath; }
    // The file a relative or absolute address of the shown page names ("/" or "\" between
    // folders); empty for an address with a scheme other than file.
    QString ResolveAddress(const QString& address) const;
    // The picture an image element names; a null image when there is none.
    QImage HTMLGetImageX(const QUrl& url) const;
    void htmViewerHotClick(const QUrl& link);
    // Back to the page shown before the last link followed (Alt+Left, the Back button); only
    // with history.
    void GoBack();
    // The file at path, links resolved, when it is a regular file of at most maxBytes below
    // the help folder (that of the first page opened); otherwise empty.
    QString HelpFile(const QString& path, qint64 maxBytes) const;

private:
    QString m_pagePath;
    QString m_root;         // the help folder, ending in "/"
    QStringList m_previous; // the pages left by following links, the last one last
};

// Opens the page in a new help window with this caption, maximised, and waits until the
// user closes it. history: as for TfrmDLGHTMLViewer.
void ShowHTMLFile(QWidget* owner, const QString& path, const QString& caption,
                  bool history = false);

// The help's first page: "Help/index.html" beside the program, else in the installed data
// folder. Empty when neither is there.
QString HelpIndexPath();
// Tests choose where the help is (an empty text restores the search above).
void SetHelpIndexForTesting(const QString& path);
