#include "sales/ui/UfrmEnviarPagamento.h"

#include "core/ErrorLog.h"
#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/uDtoFormaPgto.h"
#include "core/ui/EditEx.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/USatFactory.h"
#include "sales/ui/UBotoesDialogo.h"
#include "sales/ui/UfrmSelecionaMaquinetaPOS.h"
#include "shell/ui/UBaseForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const UfrmEnviarPagamento_Bandeiras[] = {"[01] VISA",      "[02] MASTERCARD",  "[03] AMERICAN EXPRESS",
                                                     "[04] SOROCRED",  "[05] DINERS CLUB", "[06] ELO",
                                                     "[07] HIPERCARD", "[08] AURA",        "[09] CABAL",
                                                     "[99] OUTROS"};

QLineEdit *UfrmEnviarPagamento_Caixa(QWidget *pai, const char *nome, bool maiusculas = true)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (maiusculas) {
        EditEx_MakeUpperCase(e);
    }
    return e;
}

} // namespace

TfrmEnviarPagamento::TfrmEnviarPagamento(QWidget *parent, TConexao *conector)
    : QDialog(parent), fConector(conector ? conector : ConexaoCompartilhada())
{
    setObjectName(QStringLiteral("frmEnviarPagamento"));
    setWindowTitle(QStringLiteral("Enviar Pagamento"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    Sat = GetSatAtual();
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EditIdPagamento = UfrmEnviarPagamento_Caixa(this, "EditIdPagamento");
    EditIdPagamento->setReadOnly(true);
    edtCodigoAutorizacao = UfrmEnviarPagamento_Caixa(this, "edtCodigoAutorizacao");
    edtCodigoPagamento = UfrmEnviarPagamento_Caixa(this, "edtCodigoPagamento");
    seParcelas = new QSpinBox(this);
    seParcelas->setObjectName(QStringLiteral("seParcelas"));
    seParcelas->setRange(1, 48);
    cbTipo = new QComboBox(this);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    for (const char *b : UfrmEnviarPagamento_Bandeiras) {
        cbTipo->addItem(QLatin1String(b));
    }
    cbTipo->setCurrentIndex(-1);
    edtInstituicaoFinanceira = UfrmEnviarPagamento_Caixa(this, "edtInstituicaoFinanceira");
    edtDonoCartao = UfrmEnviarPagamento_Caixa(this, "edtDonoCartao");
    edtUltimosQuatroDigitos = UfrmEnviarPagamento_Caixa(this, "edtUltimosQuatroDigitos");
    edtUltimosQuatroDigitos->setMaxLength(4);
    edtBin = UfrmEnviarPagamento_Caixa(this, "edtBin");
    medtDataExpiracao = UfrmEnviarPagamento_Caixa(this, "medtDataExpiracao", false);
    medtDataExpiracao->setInputMask(QStringLiteral("99/99; "));
    edtValorPagamento = UfrmEnviarPagamento_Caixa(this, "edtValorPagamento");
    edtValorPagamento->setReadOnly(true);
    edtRetorno = UfrmEnviarPagamento_Caixa(this, "edtRetorno", false);
    edtRetorno->setReadOnly(true);
    form->addRow(QStringLiteral("Id de Pagamento:"), EditIdPagamento);
    form->addRow(QStringLiteral("Código Autorização"), edtCodigoAutorizacao);
    form->addRow(QStringLiteral("NSU"), edtCodigoPagamento);
    form->addRow(QStringLiteral("Parcelas"), seParcelas);
    form->addRow(QStringLiteral("Bandeira"), cbTipo);
    form->addRow(QStringLiteral("Adquirente"), edtInstituicaoFinanceira);
    form->addRow(QStringLiteral("Dono Cartão"), edtDonoCartao);
    form->addRow(QStringLiteral("Últimos Quatro Dígitos"), edtUltimosQuatroDigitos);
    form->addRow(QStringLiteral("Bin"), edtBin);
    form->addRow(QStringLiteral("Data Expiração"), medtDataExpiracao);
    form->addRow(QStringLiteral("Valor"), edtValorPagamento);
    form->addRow(QStringLiteral("Retorno"), edtRetorno);
    layout->addLayout(form);
    const TBotoesDialogo botoes = CriarBotoesDialogo(this, layout);
    BtnOk = botoes.Ok;
    BtnCancelar = botoes.Cancelar;
    TimerEnviaPagamento = new QTimer(this);
    TimerEnviaPagamento->setObjectName(QStringLiteral("TimerEnviaPagamento"));
    TimerEnviaPagamento->setInterval(1000);
    TimerRetornoPagamento = new QTimer(this);
    TimerRetornoPagamento->setObjectName(QStringLiteral("TimerRetornoPagamento"));
    TimerRetornoPagamento->setInterval(1000);
    connect(TimerEnviaPagamento, &QTimer::timeout, this, [this] { TimerEnviaPagamentoTimer(); });
    connect(TimerRetornoPagamento, &QTimer::timeout, this, [this] { TimerRetornoPagamentoTimer(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { BtnCancelarClick(); });
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        e->installEventFilter(this);
    }
}

TfrmEnviarPagamento::~TfrmEnviarPagamento()
{
    // The timers are children of the dialog: stopped here, no tick reaches it once it is gone.
    pararTimers();
}

void TfrmEnviarPagamento::pararTimers()
{
    TimerEnviaPagamento->stop();
    TimerRetornoPagamento->stop();
}

void TfrmEnviarPagamento::done(int r)
{
    pararTimers();
    QDialog::done(r);
}

void TfrmEnviarPagamento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_preparado) {
        Preparar();
    }
}

void TfrmEnviarPagamento::selecionarBandeira(int codigo)
{
    const QString prefixo =
        QLatin1Char('[') + QString::number(codigo).rightJustified(2, QLatin1Char('0')) + QLatin1Char(']');
    cbTipo->setCurrentIndex(-1);
    for (int i = 0; i < cbTipo->count(); ++i) {
        if (cbTipo->itemText(i).startsWith(prefixo)) {
            cbTipo->setCurrentIndex(i);
            break;
        }
    }
}

void TfrmEnviarPagamento::Preparar()
{
    m_preparado = true;
    EditIdPagamento->clear();
    edtRetorno->clear();
    if (fFormaPgto) {
        const uDtoFormaPgto::TFormaPgtoDto &f = *fFormaPgto;
        edtCodigoAutorizacao->setText(f.NumeroAutorizacaoRede);
        edtCodigoPagamento->setText(f.NumeroControle);
        seParcelas->setValue(f.QtdeParcelas);
        edtInstituicaoFinanceira->setText(f.InstituicaoFinanceira);
        edtBin->setText(f.BinCartao);
        edtDonoCartao->setText(f.DonoCartao);
        medtDataExpiracao->setText(f.DataExpiracao);
        edtUltimosQuatroDigitos->setText(f.UltimosQuatroDigitos);
        selecionarBandeira(f.CodigoBandeira);
        edtValorPagamento->setText(CurrencyToText(f.Valor));
    }
    TimerEnviaPagamento->start();
    BtnOk->setEnabled(false);
    edtCodigoAutorizacao->setFocus();
}

void TfrmEnviarPagamento::TimerEnviaPagamentoTimer()
{
    TimerEnviaPagamento->stop();
    edtRetorno->setText(QStringLiteral("Enviando solicitação de pagamento."));
    try {
        if (!fFormaPgto || !Sat) {
            throw Exception(QStringLiteral("O validador de pagamentos não está disponível."));
        }
        const QString chaveValidador = TConfigSATBlo::GetInstance(fConector)->Sat()->ChaveAcessoValidador();
        if (chaveValidador.trimmed().isEmpty()) {
            ShowMessageBox(QStringLiteral("Informe a Chave de Acesso do Validador nas Configurações"), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        QString chave, serial, estabelecimento;
        const bool tefAtivo = TConfigIni::GetInstance()->TEF()->AtivarTEF();
        if (tefAtivo) {
            chave = CfgText(*fConector, Cfg::TEF_ChaveRequisicao);
            serial = QStringLiteral("TEF");
            estabelecimento = CfgText(*fConector, Cfg::TEF_CodigoLoja);
            if (chave.trimmed().isEmpty()) {
                ShowMessageBox(QStringLiteral("Informe a Chave Requisição nas Configurações"), windowTitle(),
                               MsgFlags::Error);
                return;
            }
            if (estabelecimento.trimmed().isEmpty()) {
                ShowMessageBox(QStringLiteral("Informe o Código do Estabelecimento nas Configurações"), windowTitle(),
                               MsgFlags::Error);
                return;
            }
        } else {
            TfrmSelecionaMaquinaPOS selecao(this);
            const int r = ExecutarSelecao ? ExecutarSelecao(selecao) : selecao.exec();
            if (r != QDialog::Accepted) {
                ShowMessageBox(QStringLiteral("Não foi possível selecionar a Maquineta POS."), windowTitle(),
                               MsgFlags::Error);
                reject();
                return;
            }
            chave = selecao.fChaveRequisicao;
            serial = selecao.fSerial;
            estabelecimento = selecao.fCodigoEstabelecimento;
            m_adquirente = selecao.fAdquirente;
            const char *falta = nullptr;
            if (chave.trimmed().isEmpty()) {
                falta = "Informe a Chave Requisição no cadastro da Maquineta POS";
            } else if (estabelecimento.trimmed().isEmpty()) {
                falta = "Informe o Código do Estabelecimento no cadastro da Maquineta POS";
            } else if (serial.trimmed().isEmpty()) {
                falta = "Informe o Serial do POS no cadastro da Maquineta POS";
            }
            if (falta) {
                ShowMessageBox(QString::fromUtf8(falta), windowTitle(), MsgFlags::Error);
                return;
            }
        }
        QString mensagem;
        const bool aceito =
            Sat->EnviarPagamento(chave, serial, estabelecimento, fFormaPgto->Valor, fFormaPgto->Valor, mensagem);
        if (aceito) {
            if (mensagem.contains(QLatin1String("Pagamento enviado com sucesso"))) {
                EditIdPagamento->setText(Sat->GetRespVPFE()->IdPagamento);
                fFormaPgto->IdPagamento = Sat->GetRespVPFE()->IdPagamento;
            }
            if (!tefAtivo) {
                edtInstituicaoFinanceira->setText(m_adquirente);
            }
            if (fTipoEnvio == tePOSIntegrado) {
                TimerRetornoPagamento->start();
            } else {
                BtnOk->setEnabled(true);
            }
        }
        edtRetorno->setText(mensagem);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TfrmEnviarPagamento::TimerRetornoPagamentoTimer()
{
    TimerRetornoPagamento->stop();
    try {
        if (!Sat || !fFormaPgto) {
            return;
        }
        QString mensagem;
        if (Sat->VerificarStatusValidador(EditIdPagamento->text(), mensagem)) {
            const TRespVPFE &r = *Sat->GetRespVPFE();
            // Without its NSU the charge can be neither reported nor cancelled: it is no payment,
            // and nothing of it is taken into the line.
            if (r.CodigoPagamento.trimmed().isEmpty()) {
                const QString aviso = QStringLiteral(
                    "O validador informou a aprovação sem o NSU: ela não vale como pagamento. Cancele a operação "
                    "na maquininha e cancele este envio.");
                try {
                    WriteErrorLog(QStringLiteral("TfrmEnviarPagamento.TimerRetornoPagamentoTimer: aprovação sem NSU "
                                                 "(pagamento %1).")
                                      .arg(EditIdPagamento->text()));
                } catch (const Exception &) {
                    // The operator is told below; the log is a record only.
                }
                edtRetorno->setText(aviso);
                ShowMessageBox(aviso, windowTitle(), MsgFlags::Error);
                return;
            }
            edtCodigoAutorizacao->setText(r.CodigoAutorizacao);
            edtCodigoPagamento->setText(r.CodigoPagamento);
            seParcelas->setValue(r.NumParcelas);
            bool ok = false;
            const int bandeira = r.TipoPagamento.toInt(&ok);
            selecionarBandeira(ok ? bandeira : 0);
            edtInstituicaoFinanceira->setText(r.InstituicaoFinanceira);
            edtBin->setText(r.BinCartao);
            edtDonoCartao->setText(r.DonoCartao);
            medtDataExpiracao->setText(r.DataExpiracao);
            edtUltimosQuatroDigitos->setText(r.UltimosQuatroDigitos);
            edtValorPagamento->setText(CurrencyToTextF(r.ValorPagamento, ffNumber, 2));
            uDtoFormaPgto::TFormaPgtoDto &f = *fFormaPgto;
            f.QtdeParcelas = r.NumParcelas;
            f.Valor = r.ValorPagamento;
            f.NumeroControle = r.CodigoPagamento;
            f.CodigoBandeira = ok ? bandeira : 0;
            f.NumeroAutorizacaoRede = r.CodigoAutorizacao;
            f.BinCartao = r.BinCartao;
            f.DonoCartao = r.DonoCartao;
            f.DataExpiracao = r.DataExpiracao;
            f.InstituicaoFinanceira = r.InstituicaoFinanceira;
            f.UltimosQuatroDigitos = r.UltimosQuatroDigitos;
            BtnOk->setEnabled(true);
        } else if (isVisible() && result() == 0) {
            TimerRetornoPagamento->start();
        }
        edtRetorno->setText(mensagem);
    } catch (const Exception &e) {
        edtRetorno->setText(e.message());
    }
}

void TfrmEnviarPagamento::BtnOkClick()
{
    if (!BtnOk->isEnabled() || !fFormaPgto || result() == QDialog::Accepted) {
        return;
    }
    setResult(0);
    try {
        if (fTipoEnvio == tePOSIntegrado) {
            accept();
            return;
        }
        auto erro = [this](const char *texto, QWidget *foco) {
            ShowMessageBox(QString::fromUtf8(texto), windowTitle(), MsgFlags::Error);
            foco->setFocus();
        };
        if (fTipoEnvio == teManualContigencia && EditIdPagamento->text().trimmed().isEmpty()) {
            erro("Id de Pagamento não recuperado, reinicie a operação.", BtnCancelar);
            return;
        }
        if (edtCodigoAutorizacao->text().trimmed().isEmpty()) {
            erro("Informe o Código de Autorização.", edtCodigoAutorizacao);
            return;
        }
        if (edtCodigoPagamento->text().trimmed().isEmpty()) {
            erro("Informe o NSU.", edtCodigoPagamento);
            return;
        }
        edtCodigoPagamento->setText(edtCodigoPagamento->text().trimmed().rightJustified(6, QLatin1Char('0')));
        if (cbTipo->currentIndex() < 0) {
            erro("Informe a Bandeira.", cbTipo);
            return;
        }
        if (edtInstituicaoFinanceira->text().trimmed().isEmpty()) {
            erro("Informe a Adquirente.", edtInstituicaoFinanceira);
            return;
        }
        if (edtBin->text().trimmed().isEmpty()) {
            edtBin->setText(QStringLiteral("000000"));
        }
        if (edtDonoCartao->text().trimmed().isEmpty()) {
            edtDonoCartao->setText(QStringLiteral("Indefinida"));
        }
        if (medtDataExpiracao->text().remove(QLatin1Char('/')).trimmed().isEmpty()) {
            medtDataExpiracao->setText(QStringLiteral("00/00"));
        }
        if (edtUltimosQuatroDigitos->text().trimmed().isEmpty()) {
            edtUltimosQuatroDigitos->setText(QStringLiteral("0000"));
        }
        uDtoFormaPgto::TFormaPgtoDto &f = *fFormaPgto;
        f.QtdeParcelas = seParcelas->value();
        f.NumeroControle = edtCodigoPagamento->text();
        f.CodigoBandeira = cbTipo->currentText().mid(1, 2).toInt();
        f.NumeroAutorizacaoRede = edtCodigoAutorizacao->text().trimmed();
        f.BinCartao = edtBin->text().trimmed();
        f.DonoCartao = edtDonoCartao->text().trimmed();
        f.DataExpiracao = medtDataExpiracao->text();
        f.InstituicaoFinanceira = edtInstituicaoFinanceira->text().trimmed();
        f.UltimosQuatroDigitos = edtUltimosQuatroDigitos->text().trimmed();
        accept();
    } catch (const std::exception &) {
        setResult(0);
    }
}

void TfrmEnviarPagamento::BtnCancelarClick()
{
    pararTimers();
    if (ShowMessageBox(QStringLiteral("Deseja Cancelar a Operação"), windowTitle(), MsgFlags::Question) ==
        MsgResult::Yes) {
        if (fFormaPgto) {
            fFormaPgto->IdPagamento.clear();
        }
        reject();
    }
}

void TfrmEnviarPagamento::keyPressEvent(QKeyEvent *event)
{
    if (!TeclaDialogo(
            event, {BtnOk, BtnCancelar}, [this] { BtnOkClick(); }, [this] { BtnCancelarClick(); })) {
        QDialog::keyPressEvent(event);
    }
}

bool TfrmEnviarPagamento::eventFilter(QObject *watched, QEvent *event)
{
    if (TeclaDialogoEmControle(event, [this](QKeyEvent *tecla) { keyPressEvent(tecla); })) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void RegistrarDialogoEnviarPagamento()
{
    DialogoEnviarPagamento = [](QWidget *pai, uDtoFormaPgto::TFormaPgtoDto &linha, TTipoEnvio tipo) {
        TfrmEnviarPagamento dialogo(pai);
        dialogo.fFormaPgto = &linha;
        dialogo.fTipoEnvio = tipo;
        return dialogo.exec() == QDialog::Accepted;
    };
}
