#include "taxfiles/ui/UfrmSped.h"

#include "accountingexport/UEmail.h"
#include "core/Archives.h"
#include "core/Exception.h"
#include "core/FileUtils.h"
#include "core/UCatalogoConfig.h"
#include "core/UDBUtils.h"
#include "core/UGancho.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"
#include "taxfiles/UBaseEFD.h"
#include "taxfiles/UEFD.h"
#include "taxfiles/USINTEGRA.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

const QString UfrmSped_Caption = QStringLiteral("SPED");

struct UfrmSped_CursorEspera
{
    UfrmSped_CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UfrmSped_CursorEspera() { QApplication::restoreOverrideCursor(); }
    UfrmSped_CursorEspera(const UfrmSped_CursorEspera &) = delete;
    UfrmSped_CursorEspera &operator=(const UfrmSped_CursorEspera &) = delete;
};

QDate UfrmSped_Hoje()
{
    return TfrmSped::Hoje ? TfrmSped::Hoje() : QDate::currentDate();
}

} // namespace

TfrmSped::TfrmSped(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSped"));
    setWindowTitle(UfrmSped_Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(492, 357);
    auto *raiz = new QVBoxLayout(this);

    auto *datas = new QGridLayout();
    datas->addWidget(new QLabel(QStringLiteral("Inicio"), this), 0, 0);
    datas->addWidget(new QLabel(QStringLiteral("Fim"), this), 0, 1);
    mcInicio = new QCalendarWidget(this);
    mcInicio->setObjectName(QStringLiteral("mcInicio"));
    mcFim = new QCalendarWidget(this);
    mcFim->setObjectName(QStringLiteral("mcFim"));
    datas->addWidget(mcInicio, 1, 0);
    datas->addWidget(mcFim, 1, 1);
    raiz->addLayout(datas);

    auto *opcoes = new QGridLayout();
    auto *grupo = new QGroupBox(QStringLiteral("Arquivo"), this);
    auto *gl = new QHBoxLayout(grupo);
    cbEfd = new QCheckBox(QStringLiteral("EFD"), grupo);
    cbEfd->setObjectName(QStringLiteral("cbEfd"));
    cbEfd->setChecked(true);
    cbSintegra = new QCheckBox(QStringLiteral("SINTEGRA"), grupo);
    cbSintegra->setObjectName(QStringLiteral("cbSintegra"));
    gl->addWidget(cbEfd);
    gl->addWidget(cbSintegra);
    opcoes->addWidget(grupo, 0, 0, 2, 1);
    opcoes->addWidget(new QLabel(QStringLiteral("Origem dos CSTs para o EFD"), this), 0, 1);
    cbCSTs = new QComboBox(this);
    cbCSTs->setObjectName(QStringLiteral("cbCSTs"));
    cbCSTs->addItems({QStringLiteral("[0] Cadastro"), QStringLiteral("[1] Movimentação")});
    opcoes->addWidget(cbCSTs, 1, 1);
    cbGerarInventario = new QCheckBox(QStringLiteral("Gerar Inventário (Bloco H)"), this);
    cbGerarInventario->setObjectName(QStringLiteral("cbGerarInventario"));
    opcoes->addWidget(cbGerarInventario, 2, 0);
    dtpInventario = new QDateEdit(this);
    dtpInventario->setObjectName(QStringLiteral("dtpInventario"));
    dtpInventario->setCalendarPopup(true);
    dtpInventario->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    opcoes->addWidget(dtpInventario, 2, 1);
    cbIncluirXML = new QCheckBox(QStringLiteral("Incluir XML's (NFe, NFCe, MDFe e CFe)"), this);
    cbIncluirXML->setObjectName(QStringLiteral("cbIncluirXML"));
    opcoes->addWidget(cbIncluirXML, 3, 0, 1, 2);
    raiz->addLayout(opcoes);

    auto *botoes = new QHBoxLayout();
    botoes->addStretch();
    btnGerar = new QPushButton(QStringLiteral("Gerar"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    btnGerar->setToolTip(QStringLiteral("Salvar e Sair"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setToolTip(QStringLiteral("Ok e Sair"));
    botoes->addWidget(btnGerar);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);

    // The previous month, whatever day it is.
    const QDate hoje = UfrmSped_Hoje();
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    mcInicio->setSelectedDate(inicio);
    mcFim->setSelectedDate(QDate(inicio.year(), inicio.month(), inicio.daysInMonth()));
    try {
        TConexao &c = Conexao();
        const int origem = CfgInt(c, Cfg::fortes_OrigemCSTs);
        cbCSTs->setCurrentIndex(origem >= 0 && origem < cbCSTs->count() ? origem : 0);
        cbIncluirXML->setChecked(CfgBool(c, Cfg::fortes_IncluirXML));
    } catch (const std::exception &) {
        // Without a connection the screen opens with the built-in defaults.
        cbCSTs->setCurrentIndex(0);
    }
    RegraDataFim();

    connect(mcFim, &QCalendarWidget::clicked, this, [this] { RegraDataFim(); });
    auto habilitar = [this] { dtpInventario->setEnabled(cbGerarInventario->isChecked()); };
    connect(cbGerarInventario, &QCheckBox::clicked, this, habilitar);
    connect(cbIncluirXML, &QCheckBox::clicked, this, habilitar);
    connect(btnGerar, &QPushButton::clicked, this, Protegido(this, "btnSalvarClick", [this] { btnGerarClick(); }));
    // Inside the main window the child window goes with the screen: closing the screen alone left
    // an empty frame behind.
    connect(btnSair, &QPushButton::clicked, this, [this] {
        close();
        if (qobject_cast<QMdiSubWindow *>(parentWidget())) {
            MDI.ApagaForm(this);
        }
    });
}

TfrmSped::~TfrmSped() = default;

TConexao &TfrmSped::Conexao() const
{
    TConexao *c = fConector ? fConector : ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("TfrmSped: sem conexão com o banco de dados."));
    }
    return *c;
}

void TfrmSped::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnSair->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmSped::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWidget *moldura = parentWidget()) {
        moldura->showMaximized();
    }
}

void TfrmSped::RegraDataFim()
{
    const QDate fim = mcFim->selectedDate();
    cbGerarInventario->setChecked(fim.month() == 2);
    dtpInventario->setEnabled(cbGerarInventario->isChecked());
    dtpInventario->setDate(QDate(fim.year() - 1, 12, 31));
}

bool TfrmSped::EmailValido(const QString &email)
{
    const QString e = email.trimmed();
    if (e.count(QLatin1Char('@')) != 1 || e.contains(QLatin1Char(' '))) {
        return false;
    }
    const qsizetype arroba = e.indexOf(QLatin1Char('@'));
    const QString dominio = e.mid(arroba + 1);
    const qsizetype ponto = dominio.indexOf(QLatin1Char('.'));
    return arroba > 0 && ponto > 0 && ponto < dominio.size() - 1;
}

void TfrmSped::btnGerarClick()
{
    UfrmSped_CursorEspera espera;
    try {
        Gerar();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TfrmSped.btnSalvarClick:\r") + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TfrmSped.btnSalvarClick:\r") + QString::fromUtf8(e.what()));
    }
}

void TfrmSped::Gerar()
{
    TConexao &c = Conexao();
    // 1. The options outlive the run, whatever comes after.
    {
        TUnidadeTrabalho u(c, this);
        SetCfgInt(c, Cfg::fortes_OrigemCSTs, cbCSTs->currentIndex());
        SetCfgBool(c, Cfg::fortes_IncluirXML, cbIncluirXML->isChecked());
        u.Confirmar();
    }

    // 2. The output folder.
    const QString titulo = QStringLiteral("Selecione a pasta de destino.");
    QString pasta = EscolherPasta ? EscolherPasta(this, titulo) : QFileDialog::getExistingDirectory(this, titulo);
    if (pasta.isEmpty()) {
        return;
    }
    pasta = QDir::toNativeSeparators(pasta);
    if (!pasta.endsWith(QDir::separator())) {
        pasta += QDir::separator();
    }

    // 3. The accountant's address, kept at once so it is not asked again.
    if (Empresa.Contador.EMail.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("O email do contador está em branco.\rPor favor informe o email do contador para "
                                      "gerar o arquivo"),
                       UfrmSped_Caption, MsgFlags::Information);
        const QString email =
            InputBox(QStringLiteral("E-mail"), QStringLiteral("Informe o email do contador."), QString()).trimmed();
        if (!EmailValido(email)) {
            ShowMessageBox(QStringLiteral("E-mail inválido"), UfrmSped_Caption, MsgFlags::Information);
            return;
        }
        TUnidadeTrabalho u(c, this);
        ExecuteSQL(c, QStringLiteral("UPDATE empresa SET contadorEMail = :email"), false,
                   {{QStringLiteral("email"), email}});
        u.Confirmar();
        Empresa.Contador.EMail = email;
    }

    // 4. The period part of the names.
    const QDate inicio = mcInicio->selectedDate();
    const QDate fim = mcFim->selectedDate();
    const QString periodo = inicio.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') +
                            fim.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
    QStringList lista;

    // 5. EFD.
    if (cbEfd->isChecked()) {
        UEFD::TEFD efd(&c);
        efd.GravarDadosECF = GravarDadosECF;
        efd.GravarDadosLMC = GravarDadosLMC;
        efd.DataInicio = inicio;
        efd.DataFim = fim;
        efd.DataInventario = dtpInventario->date();
        efd.GerarInventario = cbGerarInventario->isChecked();
        efd.OrigemCSTs = OrigemCSTsEscolhida();
        if (ProgressoEFD) {
            efd.SetProgresso(ProgressoEFD);
        }
        const QString salvo = efd.Salvar(pasta + QStringLiteral("EFD_") + periodo);
        if (!efd.GeradoSemErros()) {
            // Nothing goes out while the data have errors: the user reads them in the file.
            ShowTimedMessage(QStringLiteral("Foram encontrados erros durante a exportação dos dados do EFD.\r"
                                            "Os erros estão no arquivo ") +
                                 efd.ArquivoErros() +
                                 QStringLiteral(".\rCorrija-os e gere o arquivo novamente; nada foi enviado."),
                             UfrmSped_Caption, 5);
            return;
        }
        lista << salvo;
    }

    // 6. SINTEGRA.
    if (cbSintegra->isChecked()) {
        USINTEGRA::TSINTEGRA sintegra(&c);
        sintegra.GravarDadosECF = GravarDadosECF;
        sintegra.DataInicio = inicio;
        sintegra.DataFim = fim;
        sintegra.OrigemCSTs = OrigemCSTsEscolhida();
        lista << sintegra.Salvar(pasta + QStringLiteral("SINTEGRA_") + periodo);
    }

    if (lista.isEmpty()) {
        return;
    }

    // 7.1 The month is recorded now that its files exist, so a later rollback cannot undo it.
    {
        TUnidadeTrabalho u(c, this);
        const QString mes = UfrmSped_Hoje().toString(QStringLiteral("MM/yyyy"));
        SetCfgText(c, Cfg::InfoGeral_MesSPED, mes);
        SetCfgText(c, Cfg::InfoGeral_mes_sped_gerado_automatico, mes);
        u.Confirmar();
    }
    if (DM1 && DM1->TimerSPED) {
        DM1->TimerSPED->stop();
    }

    // 7.2 The archive is a ZIP whatever its extension: the accountant's side expects ".rar".
    QString arquivo = lista.first();
    arquivo.chop(4);
    arquivo += QStringLiteral(".rar");

    // 7.3 The XML folders of the period.
    if (cbIncluirXML->isChecked()) {
        if (!PastasXML) {
            AvisarGanchoAusente(QStringLiteral("A leitura dos XMLs do período"), UfrmSped_Caption);
        } else {
            for (const TReturnList<QString> &r : PastasXML(c, inicio, fim)) {
                if (r.HasError) {
                    if (!r.Mensage.isEmpty()) {
                        ShowMessageBox(r.Mensage, UfrmSped_Caption, MsgFlags::Error);
                    }
                } else if (r.Value) {
                    lista << *r.Value;
                }
            }
        }
    }

    // 7.4 The archive (libzip writes a temporary file and renames it into place on close).
    ZipFiles(lista, arquivo, 3);
    UltimoArquivo = arquivo;

    // 7.5 The upload.
    TReturnBoolean envio;
    if (EnviarArquivo && CfgText(c, Cfg::InfoGeral_url).trimmed().isEmpty()) {
        // No address to send to: the files stay where they were written, and the user is told.
        envio.HasError = true;
        envio.Mensage = QStringLiteral("O endereço de envio do arquivo não está configurado.\rO arquivo ") +
                        QDir::toNativeSeparators(arquivo) + QStringLiteral(" foi gerado e não foi enviado.");
    } else if (EnviarArquivo) {
        EnviarArquivo(arquivo, fim.toString(QStringLiteral("MM/yyyy")), c, envio);
    } else {
        envio.HasError = true;
        envio.Mensage = QStringLiteral("O envio do arquivo não está disponível nesta instalação.");
    }
    if (envio.HasError) {
        ShowTimedMessage(envio.Mensage, UfrmSped_Caption, 2);
    }

    // 7.6 The notice.
    if (!envio.HasError && envio.Value) {
        Avisar(c);
    }

    // 8. The folder.
    if (ShowMessageBox(QStringLiteral("Deseja ir para o local do(s) arquivo(s)?"),
                       QStringLiteral("Arquivo(s) gerado(s) scom sucesso!"), MsgFlags::InformationYesNo) ==
        MsgResult::Yes) {
        if (AbrirPasta) {
            AbrirPasta(pasta);
        } else {
            ShowInExplorer(arquivo);
        }
    }
}

UBaseEFD::TOrigemCSTs TfrmSped::OrigemCSTsEscolhida() const
{
    const QString item = cbCSTs->currentText();
    bool ok = false;
    const int origem = item.mid(1, item.indexOf(QLatin1Char(']')) - 1).toInt(&ok);
    return ok && origem == 1 ? UBaseEFD::TOrigemCSTs::cstMovimentacao : UBaseEFD::TOrigemCSTs::cstProdutos;
}

void TfrmSped::Avisar(TConexao &c)
{
    // Without a server or the supplier's mailbox nobody would receive the notice.
    const QString servidor = CfgText(c, Cfg::AvisoSPED_ServidorSMTP).trimmed();
    const QString controle = CfgText(c, Cfg::AvisoSPED_EmailControle).trimmed();
    if (servidor.isEmpty() || controle.isEmpty() || !CriarEmail) {
        return;
    }
    std::unique_ptr<TEmail> mail = CriarEmail();
    mail->NomeRemetente = CfgText(c, Cfg::AvisoSPED_NomeRemetente);
    mail->EmailRemetente = CfgText(c, Cfg::AvisoSPED_EmailRemetente);
    mail->Usuario = CfgText(c, Cfg::AvisoSPED_UsuarioEmail);
    mail->Senha = CfgText(c, Cfg::AvisoSPED_SenhaEmail);
    mail->Host = servidor;
    mail->Porta = CfgInt(c, Cfg::AvisoSPED_PortaEmail);
    mail->Compactar = false;
    mail->Destinatarios << controle;
    if (!Empresa.Contador.EMail.trimmed().isEmpty()) {
        mail->Destinatarios << Empresa.Contador.EMail.trimmed();
    }
    const QString competencia = mcInicio->selectedDate().toString(QStringLiteral("yyyy_MM"));
    mail->Assunto = QStringLiteral("Arquivo de Movimentação SPED/Fortes: ") + Empresa.RazaoSocial +
                    QStringLiteral(" Competência: ") + competencia;
    mail->Corpo << QStringLiteral("O Arquivo de Movimentação SPED/Fortes da Empresa ") + Empresa.RazaoSocial +
                       QStringLiteral(" da Competência ") + competencia + QStringLiteral(" se encontra no site ") +
                       CfgText(c, Cfg::AvisoSPED_Site) + QStringLiteral(", Menu Área Restrita -> SPED.");
    mail->Enviar();
    if (mail->EnvioConcluido) {
        ShowMessageBox(QStringLiteral("Email enviado com sucesso."), QStringLiteral("Email"), MsgFlags::Information);
    }
}
