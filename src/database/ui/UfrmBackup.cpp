#include "database/ui/UfrmBackup.h"

#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UMensagens.h"
#include "database/UBackupRestore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

QString UfrmBackup_FileDialog(const TBackupFileRequest &request)
{
    QFileDialog dlg(QApplication::activeWindow(), request.title);
    dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilter(request.filter);
    dlg.setDefaultSuffix(request.defaultSuffix);
    if (!request.proposedName.isEmpty()) {
        dlg.selectFile(request.proposedName);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return QString();
    }
    return dlg.selectedFiles().constFirst();
}

QLabel *UfrmBackup_Value(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

void InstallBackupFileDialogs()
{
    if (!BackupFileChooser()) {
        SetBackupFileChooser(UfrmBackup_FileDialog);
    }
}

TfrmBackup::TfrmBackup(TConexao *conexao, QWidget *parent) : QDialog(parent), m_conexao(conexao)
{
    InstallBackupFileDialogs();
    setObjectName(QStringLiteral("TfrmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    setModal(true);

    auto *grid = new QGridLayout;
    lblBaseDados = UfrmBackup_Value(this, "lblBaseDados");
    lblQtdeTabelas = UfrmBackup_Value(this, "lblQtdeTabelas");
    lblQtdeRegistros = UfrmBackup_Value(this, "lblQtdeRegistros");
    lblUltimoBackup = UfrmBackup_Value(this, "lblUltimoBackup");
    lblStatus = UfrmBackup_Value(this, "lblStatus");
    const struct
    {
        const char *caption;
        QLabel *value;
    } rows[] = {{"Base de Dados:", lblBaseDados},
                {"Qtde. Tabelas", lblQtdeTabelas},
                {"Qtde. registros:", lblQtdeRegistros},
                {"Último Backup:", lblUltimoBackup},
                {"Status:", lblStatus}};
    int row = 0;
    for (const auto &r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.caption), this), row, 0, Qt::AlignRight);
        grid->addWidget(r.value, row, 1);
        ++row;
    }

    btnBackup = new QPushButton(QStringLiteral("Backup"), this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnSair);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btnBackup, &QPushButton::clicked, this, &TfrmBackup::btnBackupClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmBackup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TBackup job;
    job.Conector = m_conexao;
    lblBaseDados->setText(m_conexao ? m_conexao->Database : QString());
    lblQtdeTabelas->setText(QString::number(job.QuantidadeTabelas()));
    lblQtdeRegistros->setText(QString::number(job.QuantidadeRegistros()));
    QString ultimo;
    if (m_conexao) {
        try {
            ultimo = GetConfig(QStringLiteral("Backup"), QStringLiteral("data"), QString(), *m_conexao).toString();
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
        }
    }
    lblUltimoBackup->setText(ultimo);
    SetStatus(QStringLiteral("Aguardando"));
}

void TfrmBackup::reject()
{
    if (!BackupRestoreEmAndamento()) {
        QDialog::reject();
    }
}

void TfrmBackup::closeEvent(QCloseEvent *event)
{
    if (BackupRestoreEmAndamento()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmBackup::SetStatus(const QString &text)
{
    lblStatus->setText(text);
    lblStatus->repaint();
}

void TfrmBackup::btnBackupClick()
{
    if (BackupRestoreEmAndamento()) {
        return;
    }
    SetStatus(QStringLiteral("Localizando mysqldump.exe"));
    const TReturnString found = TMySQL::Find();
    if (found.HasError) {
        ShowMessageBox(found.Mensage, QStringLiteral("Backup"), MsgFlags::Error);
        SetStatus(QStringLiteral("Aguardando."));
        return;
    }
    SetStatus(QStringLiteral("Selecionando local do arquivo."));
    const QString chosen = BackupFileChooser()
                               ? BackupFileChooser()(BackupSaveRequest(m_conexao ? m_conexao->Database : QString()))
                               : QString();
    if (chosen.isEmpty()) {
        SetStatus(QStringLiteral("Aguardando."));
        return;
    }
    QDir().mkpath(QFileInfo(chosen).absolutePath());
    SetStatus(QStringLiteral("Executando..."));

    TBackup job;
    job.Conector = m_conexao;
    job.Local = chosen;
    // The buttons stay off while it runs; the job itself refuses a second start too.
    btnBackup->setEnabled(false);
    btnSair->setEnabled(false);
    bool ok = false;
    try {
        ok = job.Execute(true);
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
    btnBackup->setEnabled(true);
    btnSair->setEnabled(true);
    if (!ok) {
        SetStatus(QStringLiteral("Aguardando."));
        return;
    }
    try {
        if (m_conexao) {
            SetConfig(QStringLiteral("Backup"), QStringLiteral("data"),
                      QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), true, *m_conexao);
        }
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
    SetStatus(QStringLiteral("Concluido!"));
}
