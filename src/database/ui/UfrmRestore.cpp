#include "database/ui/UfrmRestore.h"

#include "core/ui/UMDI.h"
#include "core/UMensagens.h"
#include "database/UBackupRestore.h"
#include "database/ui/UfrmBackup.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

TfrmRestore::TfrmRestore(TConexao *conexao, QWidget *parent) : QWidget(parent), m_restore(std::make_unique<TRestore>())
{
    InstallBackupFileDialogs();
    m_restore->Conector = conexao;
    setObjectName(QStringLiteral("TfrmRestore"));
    setWindowTitle(QStringLiteral("Restore"));

    btnArquivo = new QPushButton(QStringLiteral("Arquivo"), this);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    lblArquivo = new QLabel(this);
    lblArquivo->setObjectName(QStringLiteral("lblArquivo"));
    lblArquivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblBaseDados = new QLabel(this);
    lblBaseDados->setObjectName(QStringLiteral("lblBaseDados"));
    lblUltimoBackup = new QLabel(this);
    lblUltimoBackup->setObjectName(QStringLiteral("lblUltimoBackup"));

    auto *grid = new QGridLayout;
    grid->addWidget(btnArquivo, 0, 0);
    grid->addWidget(lblArquivo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Base de Dados:"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(lblBaseDados, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Último Backup:"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(lblUltimoBackup, 2, 1);
    grid->setColumnStretch(1, 1);

    btnRestaurar = new QPushButton(QStringLiteral("Restaurar"), this);
    btnRestaurar->setObjectName(QStringLiteral("btnRestaurar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRestaurar);
    buttons->addWidget(btnSair);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(btnArquivo, &QPushButton::clicked, this, &TfrmRestore::btnArquivoClick);
    connect(btnRestaurar, &QPushButton::clicked, this, &TfrmRestore::btnRestaurarClick);
    connect(btnSair, &QPushButton::clicked, this, [this] {
        // Inside the main window the frame around the screen is what closes.
        if (auto *sw = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            sw->close();
        } else {
            close();
        }
    });
}

TfrmRestore::~TfrmRestore() = default;

void TfrmRestore::closeEvent(QCloseEvent *event)
{
    // The window and its job stay while a restore runs.
    if (BackupRestoreEmAndamento()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        MDI.ApagaForm(this);
    }
}

void TfrmRestore::btnArquivoClick()
{
    if (BackupRestoreEmAndamento() || m_restore->SelecionaArquivo().isEmpty()) {
        return;
    }
    lblArquivo->setText(m_restore->Arquivo);
    const TInfoArquivoBackup info = InfoArquivoBackup(m_restore->Arquivo);
    lblBaseDados->setText(info.BaseDados);
    lblUltimoBackup->setText(info.Momento);
}

void TfrmRestore::btnRestaurarClick()
{
    // The buttons stay off while it runs; the job itself refuses a second start too.
    if (BackupRestoreEmAndamento()) {
        return;
    }
    const QList<QPushButton *> botoes{btnArquivo, btnRestaurar, btnSair};
    for (QPushButton *b : botoes) {
        b->setEnabled(false);
    }
    bool ok = false;
    try {
        ok = m_restore->Execute();
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
    for (QPushButton *b : botoes) {
        b->setEnabled(true);
    }
    if (ok) {
        ShowMessageBox(QStringLiteral("Restore concluído"), windowTitle(), MsgFlags::Information);
    }
}
