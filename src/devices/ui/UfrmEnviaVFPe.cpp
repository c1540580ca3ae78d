/*
 * Lists the coupons of a period that still have electronic receivables without a validator id, and
 * sends one chosen receivable to the validator. The first showing sets the period and runs
 * Atualizar, which builds the list query from fSQL, the two dates and IdPessoa; a changed date or
 * customer runs it again. OK moves zqLista to the grid's row, has escolherConta turn a receivable
 * into a payment line, and hands that line to the payment dialog. The same object then goes
 * through responderFiscal and gravar, so the id received in the dialog is what gets answered and
 * stored. The list is reopened at the end, before the outcome is told to the operator.
 */
#include "devices/ui/UfrmEnviaVFPe.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "devices/UEnviarPagamento.h"
#include "devices/USatFactory.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace UfrmEnviaVFPe {

// Joins the ids as text in list order, so fContas with 7 and 12 gives "7, 12". The early return is
// needed because joining an empty list would give an empty text.
QString TFormaPgtoDto::GetIdContas() const
{
    if (fContas.isEmpty()) {
        return QStringLiteral("-1");
    }
    QStringList ids;
    for (const qint64 id : fContas) {
        ids << QString::number(id);
    }
    return ids.join(QStringLiteral(", "));
}

TFormaPgtoDto *TListaFormaPgto::Find(const QString &CodTipoPg) const
{
    for (TFormaPgtoDto *linha : *this) {
        if (linha->CodTipoPg() == CodTipoPg) {
            return linha;
        }
    }
    return nullptr;
}

// The payment codes of card and similar electronic payments, whose receivables the validator
// must know of.
const char *const PagamentosEletronicos = "(3, 4, 10, 11, 12, 13)";

// Reads a whole number after trimming, so " 03 " gives 3. An empty text, letters or a number too
// large for int give padrao instead of an error.
int Inteiro(const QString &texto, int padrao)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : padrao;
}

} // namespace UfrmEnviaVFPe

TfrmEnviaVFPe::TfrmEnviaVFPe(TConexao &conector, QWidget *parent) : QDialog(parent), fConector(&conector)
{
    using namespace UfrmEnviaVFPe;
    setObjectName(QStringLiteral("frmEnviaVFPe"));
    setWindowTitle(QStringLiteral("Enviar Pagamento Fiscal"));
    resize(900, 500);
    // The text ends inside the WHERE clause so that Atualizar can append its AND conditions and
    // the ORDER BY. The aliases are also field names: BtnOkClick reads `Chave` and `Número`, and
    // Atualizar looks up `Valor`, so a renamed alias must be changed there too.
    fSQL = {QStringLiteral("SELECT m.idMovimentacao, m.dtEmissao, m.hrEmissao AS `Hr Emissão`, m.numNF AS `Número`,"),
            QStringLiteral("  m.totalLiquido AS `Valor`, m.chaveNFe AS `Chave`,"),
            QStringLiteral("  CONCAT_WS(' - ', m.idPessoa, m.nomePessoa) AS `Cliente`"),
            QStringLiteral("FROM movimentacao m"),
            QStringLiteral("WHERE m.stMov = 'E'")};

    auto *layout = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Período de:"), this));
    dpInicio = new TDateEditEx(this);
    dpInicio->setObjectName(QStringLiteral("dpInicio"));
    topo->addWidget(dpInicio);
    topo->addWidget(new QLabel(QStringLiteral(" a "), this));
    dpFim = new TDateEditEx(this);
    dpFim->setObjectName(QStringLiteral("dpFim"));
    topo->addWidget(dpFim);
    topo->addSpacing(20);
    topo->addWidget(new QLabel(QStringLiteral("Cliente"), this));
    edtNomePessoa = new QLineEdit(QStringLiteral("Todos"), this);
    edtNomePessoa->setObjectName(QStringLiteral("edtNomePessoa"));
    edtNomePessoa->setReadOnly(true);
    topo->addWidget(edtNomePessoa, 1);
    BtnCliente = new QPushButton(QStringLiteral(". . ."), this);
    BtnCliente->setObjectName(QStringLiteral("BtnCliente"));
    // Push buttons in a QDialog are auto-default, so without this Enter would press this button
    // while it has the focus, in place of OK.
    BtnCliente->setAutoDefault(false);
    topo->addWidget(BtnCliente);
    layout->addLayout(topo);

    zqLista = new TDataSet(fConector, this);
    zqLista->ReadOnly = true;
    m_modelo = new TDataSetModel(zqLista, this);
    cxGrid = new TDBGridEx(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setModel(m_modelo);
    cxGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->setAlternatingRowColors(true);
    layout->addWidget(cxGrid, 1);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setAutoDefault(false);
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancelar);
    layout->addLayout(botoes);

    // Wraps a handler so that a std::exception ends in a message box with the method's name, since
    // exceptions must not travel through Qt's signal delivery. The name is captured as a bare
    // pointer, so it has to be a literal or other text that outlives the connections.
    const auto protegido = [this](const char *nome, std::function<void()> corpo) {
        return [this, nome, corpo] {
            try {
                corpo();
            } catch (const std::exception &e) {
                ShowMessageBox(QStringLiteral("TfrmEnviaVFPe.") + QLatin1String(nome) + QLatin1Char('\r') +
                                   QString::fromUtf8(e.what()),
                               windowTitle(), MsgFlags::Error);
            }
        };
    };
    connect(BtnOk, &QPushButton::clicked, this, protegido("BtnOkClick", [this] { BtnOkClick(); }));
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnCliente, &QPushButton::clicked, this, protegido("BtnClienteClick", [this] { BtnClienteClick(); }));
    // Setting the dates in showEvent also emits dateChanged. Until m_mostrado is set those signals
    // are ignored, otherwise the query would run with one new date and one old one.
    const auto atualizar = protegido("dpChange", [this] {
        if (m_mostrado) {
            Atualizar();
        }
    });
    connect(dpInicio, &QDateEdit::dateChanged, this, atualizar);
    connect(dpFim, &QDateEdit::dateChanged, this, atualizar);
}

TfrmEnviaVFPe::~TfrmEnviaVFPe() = default;

// The starting period is filled in on the first showing and left alone later, so hiding and
// showing the dialog keeps the dates the operator chose. Opened on 17 May, it lists 1 to 17 May.
void TfrmEnviaVFPe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_mostrado) {
        return;
    }
    const QDate hoje = QDate::currentDate();
    dpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    dpFim->SetDate(hoje);
    // Set after both dates, so that they cause no query of their own, and before Atualizar, so
    // that a failed first query can be tried again by changing a date.
    m_mostrado = true;
    try {
        Atualizar();
    } catch (const std::exception &e) {
        ShowMessageBox(QStringLiteral("TfrmEnviaVFPe.FormShow\r") + QString::fromUtf8(e.what()), windowTitle(),
                       MsgFlags::Error);
    }
}

void TfrmEnviaVFPe::Atualizar()
{
    using namespace UfrmEnviaVFPe;
    // Works on a copy: appending to fSQL itself would pile up the conditions with each refresh.
    QStringList sql = fSQL;
    sql << QStringLiteral("  AND m.tpNota IN ('CFe', 'NFCe')")
        << QStringLiteral("  AND ADDTIME(m.dtEmissao, m.hrEmissao) BETWEEN :inicio AND :fim")
        << QStringLiteral("  AND m.idMovimentacao IN (SELECT c.idOrigem FROM contas c")
        << QStringLiteral("    JOIN tipo_pg t ON t.codTipoPg = c.codTipoPg")
        << QStringLiteral("    WHERE c.IdFila IS NULL AND c.tpOrigem = 'MOV' AND c.tipo = 'C'")
        << QStringLiteral("      AND t.tPag IN ") + QLatin1String(PagamentosEletronicos) + QLatin1Char(')');
    if (IdPessoa > 0) {
        sql << QStringLiteral("  AND m.idPessoa = :idPessoa");
    }
    sql << QStringLiteral("ORDER BY m.dtEmissao, m.hrEmissao, m.idMovimentacao");
    zqLista->SetSQL(sql);
    // The end date counts whole: a coupon of that day at any hour is in the period.
    zqLista->SetParam(QStringLiteral("inicio"), QDateTime(dpInicio->date(), QTime(0, 0)));
    zqLista->SetParam(QStringLiteral("fim"), QDateTime(dpFim->date(), QTime(23, 59, 59)));
    zqLista->SetParam(QStringLiteral("idPessoa"), IdPessoa);
    zqLista->Open();
    if (TField *f = zqLista->FindField(QStringLiteral("dtEmissao"))) {
        f->SetDisplayLabel(QStringLiteral("Dt Emissão"));
    }
    if (TField *f = zqLista->FindField(QStringLiteral("Valor"))) {
        f->IsCurrency = true;
    }
    m_modelo->SetDataSet(zqLista);
    // The first row is made current so that OK has a coupon to work on without a click. An empty
    // result selects nothing, and BtnOkClick tests for that itself.
    if (zqLista->RecordCount() > 0) {
        cxGrid->setCurrentIndex(m_modelo->index(0, 0));
    }
}

// A replacement function must answer with a QDialog code, because both callers go on only with
// QDialog::Accepted. It is static, so it serves every instance of the form until it is cleared.
int TfrmEnviaVFPe::executar(TlstAuxiliar &busca)
{
    return ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
}

// Cancelling leaves IdPessoa, the shown name and the list as they were. A choice changes the id
// and the name together and then reopens the list, since Atualizar takes its filter from IdPessoa
// and not from the text.
void TfrmEnviaVFPe::BtnClienteClick()
{
    TlstAuxiliar busca(this, *fConector);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Clientes"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT p.idPessoa AS `ID`, p.razaoSocial AS `Razão Social`, p.cpfCnpj AS `CPF / CNPJ`,"),
        QStringLiteral("  p.rgIe AS `RG / IE`, c.uf AS `UF`, c.cidade AS `Cidade`, p.bairro AS `Bairro`,"),
        QStringLiteral("  p.logradouro AS `Logradouro`, p.numero AS `Número`, p.complemento AS `Complemento`,"),
        QStringLiteral("  p.cep AS `CEP`, p.tel AS `Telefone`, p.email AS `e-mail`"),
        QStringLiteral("FROM pessoas p"), QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpCliente = 'S'"),
        QStringLiteral("  AND (p.razaoSocial LIKE '%%' OR p.cpfCnpj LIKE '%%')"),
        QStringLiteral("ORDER BY p.razaoSocial")});
    // The lookup can be accepted without a row to take, so an inactive or empty dataset is treated
    // like a cancel before any field is read.
    if (executar(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
        return;
    }
    IdPessoa = busca.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->AsInt64();
    edtNomePessoa->setText(busca.zrqAuxiliar->FieldByName(QStringLiteral("Razão Social"))->AsString());
    Atualizar();
}

// Takes the coupon from the current record of zqLista, so the caller must have moved the dataset
// to the chosen row first. The returned pointer is the object held by linhas: it is good while
// that list lives, and changes made through it are seen by whoever walks the list.
UfrmEnviaVFPe::TFormaPgtoDto *TfrmEnviaVFPe::escolherConta(UfrmEnviaVFPe::TListaFormaPgto &linhas)
{
    using namespace UfrmEnviaVFPe;
    TlstAuxiliar busca(this, *fConector);
    busca.setWindowTitle(QStringLiteral("Lista auxiliar de Contas"));
    busca.zrqAuxiliar->SetSQL(QStringList{
        QStringLiteral("SELECT c.codTipoPg AS `Cód. PG`, t.descricao AS `Descrição`, c.parcela AS `Parcela`,"),
        QStringLiteral("  c.qtdeParcelas AS `Qtde. Parcelas`, c.valor AS `Valor`, c.NumeroControle AS `NSU`,"),
        QStringLiteral("  c.DonoCartao AS `Dono Cartão`, c.CodigoBandeira, c.NumeroAutorizacaoRede, c.BinCartao,"),
        QStringLiteral("  c.DataExpiracao, c.InstituicaoFinanceira, c.UltimosQuatroDigitos, c.idConta, t.tPag"),
        QStringLiteral("FROM contas c"), QStringLiteral("JOIN tipo_pg t ON t.codTipoPg = c.codTipoPg"),
        QStringLiteral("WHERE c.IdFila IS NULL AND c.tipo = 'C' AND c.tpOrigem = 'MOV'"),
        QStringLiteral("  AND t.tPag IN ") + QLatin1String(PagamentosEletronicos),
        QStringLiteral("  AND c.idOrigem = :idMovimentacao"),
        QStringLiteral("  AND (c.codTipoPg LIKE '%%' OR t.descricao LIKE '%%')"), QStringLiteral("ORDER BY c.idConta")});
    busca.zrqAuxiliar->SetParam(QStringLiteral("idMovimentacao"),
                                zqLista->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64());
    // These columns are hidden from the operator but must stay in the SELECT, because the payment
    // line is filled from them below.
    for (const char *oculto : {"CodigoBandeira", "NumeroAutorizacaoRede", "BinCartao", "DataExpiracao",
                               "InstituicaoFinanceira", "UltimosQuatroDigitos", "idConta", "tPag"}) {
        busca.SetOcultarCampo(QString::fromLatin1(oculto));
    }
    if (executar(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
        return nullptr;
    }
    // The dataset belongs to the lookup, which is gone when this method returns, so what is needed
    // later is copied into the line here.
    const TDataSet &c = *busca.zrqAuxiliar;
    const auto texto = [&c](const char *campo) { return c.FieldByName(QString::fromUtf8(campo))->AsString(); };
    auto *linha = new TFormaPgtoDto;
    linhas.Add(linha);
    linha->Valor = c.FieldByName(QStringLiteral("Valor"))->AsCurrency();
    linha->QtdeParcelas = c.FieldByName(QStringLiteral("Qtde. Parcelas"))->AsInteger();
    linha->SetCodTipoPg(texto("Cód. PG"));
    linha->SetDescricao(texto("Descrição"));
    // The query lets through codes from 3 to 13, which fit in quint8. The fallback of 1 applies
    // just to a text that is not a number.
    linha->SetTipoNFCe(quint8(Inteiro(texto("tPag"), 1)));
    linha->NumeroControle = texto("NSU");
    // An empty or unreadable code becomes 0, and responderFiscal then sends it as the text "0".
    linha->CodigoBandeira = Inteiro(texto("CodigoBandeira"), 0);
    linha->NumeroAutorizacaoRede = texto("NumeroAutorizacaoRede");
    linha->BinCartao = texto("BinCartao");
    linha->DonoCartao = texto("Dono Cartão");
    linha->DataExpiracao = texto("DataExpiracao");
    linha->InstituicaoFinanceira = texto("InstituicaoFinanceira");
    linha->UltimosQuatroDigitos = texto("UltimosQuatroDigitos");
    // The line stands for this single receivable, so the UPDATE in gravar touches this row and
    // leaves the coupon's other receivables pending.
    linha->fContas << c.FieldByName(QStringLiteral("idConta"))->AsInt64();
    return linha;
}

// Failures are collected and returned, not thrown, so that the caller can still store the payment
// ids after a refused answer.
QStringList TfrmEnviaVFPe::responderFiscal(const UfrmEnviaVFPe::TListaFormaPgto &linhas, const QString &chave,
                                           const QString &numero)
{
    QStringList falhas;
    const ISat sat = GetSatAtual();
    for (const UfrmEnviaVFPe::TFormaPgtoDto *l : linhas) {
        // A skipped line is not reported as a failure. An empty result therefore does not prove
        // that a payment was registered, and BtnOkClick tests the id separately.
        if (l->Valor.isZero() || l->IdPagamento.isEmpty()) {
            continue;
        }
        QString mensagem;
        bool ok = false;
        // With no device the line counts as failed with a text of its own, so the operator is told
        // that the answer is pending while the id is still stored.
        if (!sat) {
            mensagem = QStringLiteral("Nenhum SAT/MFe configurado nesta estação.");
        } else {
            ok = sat->RespostaFiscal(l->IdPagamento, chave, l->NumeroControle, l->NumeroAutorizacaoRede,
                                     QString::number(l->CodigoBandeira), l->InstituicaoFinanceira, QString(), numero,
                                     mensagem);
        }
        if (!ok) {
            // The two-argument arg() replaces both markers in one pass, so a percent sign inside
            // the id or the message is not taken for a marker.
            falhas << QStringLiteral("Pagamento %1: %2").arg(l->IdPagamento, mensagem);
        }
    }
    return falhas;
}

// One unit of work spans the whole list, so either the updates of all lines are committed or none
// is. Errors go on to the caller, which must not report the payment as stored.
void TfrmEnviaVFPe::gravar(const UfrmEnviaVFPe::TListaFormaPgto &linhas)
{
    try {
        // Undone alone by its destructor when a step fails.
        TUnidadeTrabalho unidade(*fConector);
        for (const UfrmEnviaVFPe::TFormaPgtoDto *l : linhas) {
            // Without the validator's id the receivable stays on the list for another send.
            if (l->IdPagamento.isEmpty() || l->fContas.isEmpty()) {
                continue;
            }
            // Builds one numbered placeholder per id: two ids give ":idConta0, :idConta1" for the
            // IN list. The values themselves are supplied by the callback below.
            QStringList marcas;
            for (int i = 0; i < l->fContas.size(); ++i) {
                marcas << QStringLiteral(":idConta%1").arg(i);
            }
            QSqlQuery q(fConector->Db());
            const QString sql =
                QStringLiteral("UPDATE contas SET IdFila = :IdFila, NumeroControle = :NumeroControle, "
                               "CodigoBandeira = :CodigoBandeira, NumeroAutorizacaoRede = :NumeroAutorizacaoRede, "
                               "BinCartao = :BinCartao, DonoCartao = :DonoCartao, DataExpiracao = :DataExpiracao, "
                               "InstituicaoFinanceira = :InstituicaoFinanceira, "
                               "UltimosQuatroDigitos = :UltimosQuatroDigitos WHERE idConta IN (") +
                marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
            // Supplies the value for each placeholder by its name, without the colon. The text
            // after the seven letters of "idConta" is the index into fContas, so "idConta1" gives
            // the second id. The other names are compared in lower case.
            ExecNamedSQL(q, sql, [l](const QString &nome) -> QVariant {
                if (nome.startsWith(QLatin1String("idConta"), Qt::CaseInsensitive)) {
                    return l->fContas.value(nome.mid(7).toInt());
                }
                const QString n = nome.toLower();
                if (n == QLatin1String("idfila")) {
                    return l->IdPagamento;
                }
                if (n == QLatin1String("numerocontrole")) {
                    return l->NumeroControle;
                }
                if (n == QLatin1String("codigobandeira")) {
                    return l->CodigoBandeira;
                }
                if (n == QLatin1String("numeroautorizacaorede")) {
                    return l->NumeroAutorizacaoRede;
                }
                if (n == QLatin1String("bincartao")) {
                    return l->BinCartao;
                }
                if (n == QLatin1String("donocartao")) {
                    return l->DonoCartao;
                }
                if (n == QLatin1String("dataexpiracao")) {
                    return l->DataExpiracao;
                }
                if (n == QLatin1String("instituicaofinanceira")) {
                    return l->InstituicaoFinanceira;
                }
                if (n == QLatin1String("ultimosquatrodigitos")) {
                    return l->UltimosQuatroDigitos;
                }
                // A name with no branch above gets an empty QVariant, so a column added to the
                // UPDATE needs its own branch here.
                return QVariant();
            });
        }
        // Must stay after the loop: an exception in any update skips this call, and the rows
        // already updated are undone with the rest.
        unidade.Confirmar();
    } catch (...) {
        throw;
    }
}

// Returns before anything is sent when there is no coupon, no receivable, no payment dialog or no
// confirmation. Past the dialog the steps run in a fixed order: answer, store, refresh, report.
void TfrmEnviaVFPe::BtnOkClick()
{
    using namespace UfrmEnviaVFPe;
    if (!zqLista->Active() || zqLista->IsEmpty()) {
        ShowMessageBox(QStringLiteral("Não há CFe/NFCe para Envio de Pagamento Fiscal."), windowTitle(),
                       MsgFlags::Information);
        return;
    }
    // The grid's current row does not by itself set the dataset's record, so it is moved here.
    // Model rows count from 0 and records from 1: row 4 is record 5.
    const QModelIndex atual = cxGrid->currentIndex();
    if (atual.isValid()) {
        zqLista->SetRecNo(atual.row() + 1);
    }
    // Read after the move above, or the key and number of another coupon would go out with the
    // fiscal answer.
    const QString chave = zqLista->FieldByName(QStringLiteral("Chave"))->AsString();
    const QString numero = zqLista->FieldByName(QStringLiteral("Número"))->AsString();
    TListaFormaPgto linhas;
    TFormaPgtoDto *formaPgto = escolherConta(linhas);
    if (!formaPgto) {
        return;
    }
    if (!DialogoEnviarPagamento) {
        ShowMessageBox(QStringLiteral("O envio de pagamento ao validador não está disponível nesta instalação."),
                       windowTitle(), MsgFlags::Error);
        return;
    }
    // The dialog works on the line itself, and escolherConta leaves IdPagamento unset, so an id
    // found after this call comes from the dialog.
    if (!DialogoEnviarPagamento(this, *formaPgto, teManualContigencia)) {
        return;
    }
    // The failures are kept until after gravar. Stopping here on a refused answer would leave a
    // payment that the validator knows without its id in the receivable, and the coupon would be
    // offered for sending again.
    const QStringList falhas = responderFiscal(linhas, chave, numero);
    gravar(linhas);
    Atualizar();
    // A missing id is tested first because responderFiscal and gravar both skip such a line, so
    // falhas is empty although nothing was done.
    if (formaPgto->IdPagamento.isEmpty()) {
        ShowMessageBox(QStringLiteral("O validador não informou a identificação do pagamento: nada foi gravado e a "
                                      "conta continua na lista."),
                       windowTitle(), MsgFlags::Error);
    } else if (!falhas.isEmpty()) {
        // The validator holds the payment: its id is stored, and the fiscal answer is owed.
        ShowMessageBox(QStringLiteral("O pagamento foi registrado no validador, mas a resposta fiscal não foi "
                                      "aceita e fica pendente.\r") +
                           falhas.join(QLatin1Char('\r')),
                       windowTitle(), MsgFlags::Error);
    }
}
