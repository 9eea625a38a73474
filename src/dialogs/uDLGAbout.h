#pragma once

// The about dialog: what Jotwell is, the details of this build, feedback by e-mail, and the
// update check against the maker's update-definition file, run once when the dialog is
// first shown.

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmDLGAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLGAbout(QWidget* owner = nullptr);

    QTreeWidget* tvAbout;
    QStackedWidget* nbAbout;
    QTreeWidget* vlApp;
    QLineEdit* txtFeedbackSubject;
    QPlainTextEdit* memMessage;
    QPushButton* SpeedButton1;
    QLineEdit* txtCurrentVersion;
    QLineEdit* txtInternetVersion;
    QLineEdit* txtDownloadURL;
    QToolButton* btnDirectDownload;
    QLineEdit* txtAppURL;
    QToolButton* btnAppURL;
    QPlainTextEdit* memReleaseNotes;
    QPushButton* SpeedButton3;
    QPushButton* btnDownload;
    QDialogButtonBox* ButtonPanel1;

    void FormCreate();
    void tvAboutClick(QTreeWidgetItem* node);
    void SpeedButton1Click();
    void SpeedButton3Click();
    void btnDirectDownloadClick();
    void btnAppURLClick();
    void btnDownloadClick();

    // The maker's update-definition file for this program.
    static QString UpdateDefinitionAddress();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildDetailsPage();
    QWidget* BuildFeedbackPage();
    QWidget* BuildUpdatesPage();
    // The static pages: the program, the maker, its other programs, thanks, links, donations
    // (uDLGAboutPages.cpp).
    QWidget* BuildAboutPage();
    QWidget* BuildMakerPage();
    QWidget* BuildOtherSoftwarePage();
    QWidget* BuildThanksPage();
    QWidget* BuildLinksPage();
    QWidget* BuildDonationsPage();

    bool m_checkOnShow = false;
};

// Tests point the update check at a server of their own; an empty address restores the
// maker's.
void SetUpdateDefinitionAddressForTesting(const QString& address);
