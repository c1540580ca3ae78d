#include "database/ui/UfrmSelecaoEmpresa.h"

#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UConfig.h"
#include "core/UIniFile.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "database/UDM1.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

TfrmSelecaoEmpresa::TfrmSelecaoEmpresa(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelecaoEmpresa"));
    setWindowTitle(QStringLiteral("Seleção de Empresa"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    lblConfiguracoes = new QLabel(QStringLiteral("Configurações"), this);
    lblConfiguracoes->setObjectName(QStringLiteral("lblConfiguracoes"));
    cbEmpresas = new TComboBoxEx2(this);
    cbEmpresas->setObjectName(QStringLiteral("cbEmpresas"));
    cbEmpresas->SetAutoDrop(false);
    btnGerar = new QPushButton(QStringLiteral("OK"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnGerar->setToolTip(QStringLiteral("OK e Sair"));
    btnGerar->setDefault(true);
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    TimerFechaForm = new QTimer(this);
    TimerFechaForm->setObjectName(QStringLiteral("TimerFechaForm"));
    // A locked list confirms itself as soon as the dialog's loop runs: nothing to wait for.
    TimerFechaForm->setInterval(0);
    TimerFechaForm->setSingleShot(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblConfiguracoes, 0, 0);
    layout->addWidget(cbEmpresas, 1, 0);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnGerar);
    botoes->addWidget(btnSair);
    layout->addLayout(botoes, 2, 0);
    setFixedSize(494, 99);

    connect(btnGerar, &QPushButton::clicked, this, [this] { btnGerarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(TimerFechaForm, &QTimer::timeout, this, [this] { TimerFechaFormTimer(); });
}

TfrmSelecaoEmpresa::~TfrmSelecaoEmpresa() = default;

QStringList TfrmSelecaoEmpresa::ListarArquivosCfg(const QString &folder)
{
    // Names are matched as the file system compares them (with regard to case here).
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({GetProductCode() + QStringLiteral("*.cfg")},
                      QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::Unsorted);
    QStringList paths;
    for (const QString &name : names) {
        paths << QDir::cleanPath(dir.absoluteFilePath(name));
    }
    return paths;
}

int TfrmSelecaoEmpresa::IndiceDoArquivo(const QString &text, const QStringList &list)
{
    const int index = int(list.indexOf(text));
    return index < 0 ? 0 : index;
}

QString TfrmSelecaoEmpresa::ArquivoEscolhaLembrada()
{
    return ProgramFolder() + QStringLiteral("empresa.ini");
}

QStringList TfrmSelecaoEmpresa::NomesDasEmpresas(const QStringList &arquivos)
{
    QStringList nomes;
    for (const QString &a : arquivos) {
        nomes << NomeEmpresaDoArquivo(a);
    }
    // Two files under one name are told apart by their file names.
    QStringList out;
    for (int i = 0; i < nomes.size(); ++i) {
        const bool repetido = nomes.count(nomes[i]) > 1;
        out << (repetido ? nomes[i] + QStringLiteral(" (") + QFileInfo(arquivos[i]).fileName() + QLatin1Char(')')
                         : nomes[i]);
    }
    return out;
}

QString TfrmSelecaoEmpresa::Escolha() const
{
    const int i = cbEmpresas->currentIndex();
    return i >= 0 && i < m_arquivos.size() ? m_arquivos.at(i) : QString();
}

void TfrmSelecaoEmpresa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_preparado) {
        m_preparado = true;
        Preparar();
    }
}

void TfrmSelecaoEmpresa::Preparar()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    iniArq = std::make_unique<TIniFile>(ArquivoEscolhaLembrada());
    const QStringList arquivos = ListarArquivosCfg(ProgramFolder());
    m_arquivos = arquivos;
    // The companies by their names; the paths stay behind them.
    cbEmpresas->SetItems(NomesDasEmpresas(arquivos));
    const QString lembrado = iniArq->ReadString(GetProductCode(), QStringLiteral("arquivo"), QString());
    if (!arquivos.isEmpty()) {
        cbEmpresas->SetItemIndex(IndiceDoArquivo(lembrado, arquivos));
    }
    if ((arquivos.size() == 1 && cbEmpresas->currentIndex() >= 0) || arquivos.isEmpty()) {
        cbEmpresas->setEnabled(false);
        TimerFechaForm->start();
    }
}

void TfrmSelecaoEmpresa::TimerFechaFormTimer()
{
    TimerFechaForm->stop();
    btnGerar->click();
}

void TfrmSelecaoEmpresa::btnGerarClick()
{
    if (!cbEmpresas->isEnabled()) {
        accept();
        return;
    }
    if (cbEmpresas->currentIndex() < 0) {
        ShowMessageBox(QStringLiteral("Selecione um arquivo."), windowTitle(), MsgFlags::Information);
        cbEmpresas->setFocus();
        return;
    }
    if (!iniArq) {
        iniArq = std::make_unique<TIniFile>(ArquivoEscolhaLembrada());
    }
    try {
        iniArq->WriteString(GetProductCode(), QStringLiteral("arquivo"), Escolha());
        iniArq->UpdateFile();
    } catch (const Exception &e) {
        // The choice stands for this run even when it cannot be remembered.
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
    accept();
}

bool SelecionarEmpresa(QString &arquivo)
{
    // With one settings file or none there is no choice to offer: no dialog at the start.
    const QStringList arquivos = TfrmSelecaoEmpresa::ListarArquivosCfg(ProgramFolder());
    if (arquivos.size() <= 1) {
        arquivo = arquivos.value(0);
        return true;
    }
    TfrmSelecaoEmpresa dialog;
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    arquivo = dialog.Escolha();
    return true;
}
