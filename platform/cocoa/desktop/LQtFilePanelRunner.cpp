#include "platform/cocoa/desktop/LQtFilePanelRunner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <memory>

#include "platform/qt/LModalGate.h"
#include "platform/qt/LQtViews.h"
#include "graphics/qt/LDisplayText.h"

namespace {

// An open panel that may also choose folders: the items selected in its
// list are taken as they are, folders included.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    FilesAndFoldersDialog(QWidget* parent, bool takeFolders) : QFileDialog(parent), takeFolders_(takeFolders) {}

    QStringList Chosen() const { return chosen_.isEmpty() ? selectedFiles() : chosen_; }

    void accept() override {
        if (takeFolders_) {
            QStringList paths;
            for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
                if (!view->isVisible() || !view->selectionModel()) continue;
                for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
                    paths.append(index.data(QFileSystemModel::FilePathRole).toString());
                }
                if (!paths.isEmpty()) break;
            }
            if (!paths.isEmpty()) {
                chosen_ = paths;
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool takeFolders_;
    QStringList chosen_;
};

}  // namespace

std::string LFilePanelNameFilter(const LFilePanelGroup& group) {
    // A name that already ends in its patterns ("Zip file (*.zip)") is shown
    // as it is; the patterns are not listed twice.
    const std::size_t open = group.name.rfind(" (");
    if (open != std::string::npos && group.name.back() == ')' && group.name.find('*', open) != std::string::npos)
        return group.name;
    std::string filter = group.name + " (";
    if (group.types.empty()) filter += "*";
    for (std::size_t i = 0; i < group.types.size(); ++i) {
        if (i > 0) filter += ' ';
        filter += "*." + group.types[i];
    }
    return filter + ")";
}

bool LQtFilePanelRunner::RunFilePanel(LFilePanelRequest& request) {
    QWidget* parent = request.parent ? LQtWidget(request.parent)->window() : nullptr;
    const bool takeFolders = request.kind == LFilePanelKind::kOpen && request.foldersSelectable;
    // The panel is the heap's and watched: a quit may end the parent window
    // while the panel runs, and the panel must never be freed by both.
    QPointer<FilesAndFoldersDialog> dialog = new FilesAndFoldersDialog(parent, takeFolders);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setWindowTitle(LDisplayText(request.title.c_str()));
    const QString prompt = LDisplayText(request.prompt.c_str());
    if (prompt.endsWith(QLatin1Char('.'))) {
        // A whole sentence is the panel's message, shown under its fields; the
        // accept button keeps a short title.
        auto* message = new QLabel(prompt, dialog);
        message->setObjectName("promptMessage");
        message->setWordWrap(true);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        if (request.kind == LFilePanelKind::kChooseFolder) dialog->setLabelText(QFileDialog::Accept, "Choose");
    } else if (!prompt.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, prompt);
    }
    if (!request.startFolder.empty()) dialog->setDirectory(QFile::decodeName(request.startFolder.c_str()));
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateFolders);
    switch (request.kind) {
        case LFilePanelKind::kChooseFolder:
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly, true);
            break;
        case LFilePanelKind::kOpen:
            dialog->setAcceptMode(QFileDialog::AcceptOpen);
            dialog->setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            break;
        case LFilePanelKind::kSave:
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setFileMode(QFileDialog::AnyFile);
            if (!request.name.empty()) dialog->selectFile(LDisplayText(request.name.c_str()));
            break;
    }
    QStringList filters;
    for (const LFilePanelGroup& group : request.groups)
        filters.append(QString::fromStdString(LFilePanelNameFilter(group)));
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        const int shown =
            request.selectedGroup >= 1 && request.selectedGroup <= filters.size() ? request.selectedGroup : 1;
        dialog->selectNameFilter(filters.at(shown - 1));
        if (!request.typeLabel.empty())
            dialog->setLabelText(QFileDialog::FileType, LDisplayText(request.typeLabel.c_str()));
    }
    if (QScreen* screen = parent ? parent->screen() : nullptr)
        dialog->setMaximumSize(screen->availableGeometry().size());

    // Ended for a quit the way Cancel ends it.
    FilesAndFoldersDialog* panel = dialog;
    const QPointer<QWidget> owner = parent;
    LModalGate::Instance().Begin(panel, [dialog](bool) {
        if (dialog) dialog->reject();
    });
    const int result = dialog->exec();
    LModalGate::Instance().End(panel);
    if (!dialog) return false;
    // Deleted on every way out from here.
    const std::unique_ptr<FilesAndFoldersDialog> owned(dialog.data());
    // The keyboard goes back to the window the panel came from, as a window
    // manager would do; on a bare X server nothing else does, and the
    // window's shortcuts would stay dead until it is clicked.
    QWidget* active = QApplication::activeWindow();
    if (owner && owner->isVisible() && (active == nullptr || active == owned.get())) owner->activateWindow();
    if (result != QDialog::Accepted) return false;
    request.chosen.clear();
    for (const QString& path : dialog->Chosen()) request.chosen.push_back(path.toStdString());
    if (!filters.isEmpty())
        request.selectedGroup = static_cast<std::int32_t>(filters.indexOf(dialog->selectedNameFilter()) + 1);
    return !request.chosen.empty();
}
