#include "finance/ui/UlstContas.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UDataSetModel.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "finance/UFinanceiro.h"
#include "finance/UNotaPromissoria.h"
#include "finance/ui/UDescriminacao.h"
#include "finance/ui/UfchContas.h"
#include "finance/ui/UfrmBaixa.h"
#include "finance/ui/UfrmEstorno.h"
#include "finance/ui/UfrmLancaContas.h"
#include "finance/ui/UrptCarneBloqueto.h"
#include "finance/ui/UrptNotaPromissoria.h"
#include "finance/ui/UrptReciboConta.h"
#include "finance/ui/UrptUnicoBoleto.h"
#include "shell/UVariaveisGlobais.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTime>
#include <algorithm>

namespace {

// Paid rows green, cancelled ones struck out, open ones overdue red.
class UlstContas_Aparencia : public QStyledItemDelegate
{
public:
    UlstContas_Aparencia(QObject *parent, TDataSet *query) : QStyledItemDelegate(parent), m_query(query) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_query || !m_query->Active() || index.row() >= m_query->RecordCount()) {
            return;
        }
        const TField *st = m_query->FindField(QStringLiteral("status"));
        const TField *venc = m_query->FindField(QStringLiteral("dtVencimento"));
        const QString status = st ? m_query->RowValue(index.row(), st).toString().trimmed().toUpper() : QString();
        if (status.startsWith(QLatin1Char('C'))) {
            option->font.setStrikeOut(true);
        } else if (status.startsWith(QLatin1Char('P'))) {
            option->palette.setColor(QPalette::Text, QColor(Qt::darkGreen));
        } else if (venc && m_query->RowValue(index.row(), venc).toDate().isValid() &&
                   m_query->RowValue(index.row(), venc).toDate() < QDate::currentDate()) {
            option->palette.setColor(QPalette::Text, QColor(Qt::red));
        }
    }

private:
    QPointer<TDataSet> m_query;
};

const char *const UlstContas_Colunas[][2] = {
    {"idConta", "ID"},           {"status", "Status"},         {"dtLancamento", "Dt. Lançam."},
    {"Nome", "Nome"},            {"dtVencimento", "Dt. Vencim."}, {"parcela", "Par."},
    {"qtdeParcelas", "Qtde. Par."}, {"valor", "Valor"},        {"dtBaixa", "Dt. Baixa"},
    {"valBaixa", "Val. Baixa"},  {"codTipoPg", "Tipo Pg."},    {"historico", "Histórico"},
    {"tpOrigem", "Origem"},      {"idOrigem", "Doc. Gerador"},
};

void UlstContas_Rotular(TDataSet *q)
{
    if (!q || !q->Active()) {
        return;
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const auto &c : UlstContas_Colunas) {
            if (f->FieldName().compare(QString::fromLatin1(c[0]), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(QString::fromUtf8(c[1]));
                f->Visible = true;
            }
        }
    }
}

QLabel *UlstContas_Rotulo(const QString &texto, QWidget *pai, const char *nome = nullptr)
{
    auto *l = new QLabel(texto, pai);
    if (nome) {
        l->setObjectName(QString::fromLatin1(nome));
    }
    return l;
}

TEditEx *UlstContas_Total(QWidget *pai, const char *nome)
{
    auto *e = new TEditEx(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetReadOnlyEx(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QPushButton *UlstContas_Botao(QWidget *pai, QHBoxLayout *h, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    h->addWidget(b);
    return b;
}

} // namespace

TlstContas::TlstContas(QWidget *parent) : TlstBase(parent)
{
    m_receber = TipoContaAtual != QLatin1String("D");
    setWindowTitle(m_receber ? QStringLiteral("Lista de contas a RECEBER") : QStringLiteral("Lista de contas a PAGAR"));
    SetZQMestre(DM1 ? DM1->zqContas : nullptr);
    Ficha = TFormClass::Of<TfchContas>();
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *filtros = new QWidget(this);
    filtros->setObjectName(QStringLiteral("pnlFiltros"));
    auto *g = new QGridLayout(filtros);
    g->setContentsMargins(4, 4, 4, 4);
    cbSituacao = new TComboBoxEx2(filtros);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->SetAutoDrop(false);
    cbSituacao->SetItems({QStringLiteral("Todos"), QStringLiteral("Aberto"), QStringLiteral("Pago"),
                          QStringLiteral("Cancelado")});
    cbSituacao->SetItemIndex(1);
    cbFormaPgto = new TComboBoxEx2(filtros);
    cbFormaPgto->setObjectName(QStringLiteral("cbFormaPgto"));
    cbFormaPgto->SetAutoDrop(false);
    cbGrupos = new TComboBoxEx2(filtros);
    cbGrupos->setObjectName(QStringLiteral("cbGrupos"));
    cbGrupos->SetAutoDrop(false);
    cbGrupos->SetItems(m_receber ? QStringList{QStringLiteral("Todos"), QStringLiteral("Clientes"),
                                               QStringLiteral("Financeira")}
                                 : QStringList{QStringLiteral("Todos"), QStringLiteral("Fornecedores"),
                                               QStringLiteral("Beneficiários")});
    cbGrupos->SetItemIndex(0);
    edtCodigo = new TEditEx(filtros);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edtCodigo));
    edtNome = new TEditEx(filtros);
    edtNome->setObjectName(QStringLiteral("edtNome"));
    edtNome->SetReadOnlyEx(true);
    edtNome->setFocusPolicy(Qt::ClickFocus);
    edtNome->setText(QStringLiteral("Todos"));
    btnPessoa = new QPushButton(QStringLiteral(". . ."), filtros);
    btnPessoa->setObjectName(QStringLiteral("btnPessoa"));
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), filtros);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    const QDate hoje = QDate::currentDate();
    dpInicio = new TDateEditEx(filtros);
    dpInicio->setObjectName(QStringLiteral("dpInicio"));
    dpInicio->SetDate(QDate(hoje.year(), hoje.month(), 1));
    dpFim = new TDateEditEx(filtros);
    dpFim->setObjectName(QStringLiteral("dpFim"));
    dpFim->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    cbSomentePrazo = new QCheckBox(QStringLiteral("Somente no Prazo"), filtros);
    cbSomentePrazo->setObjectName(QStringLiteral("cbSomentePrazo"));
    lblPessoa = UlstContas_Rotulo(m_receber ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"), filtros,
                                  "lblPessoa");

    g->addWidget(UlstContas_Rotulo(QStringLiteral("Situação"), filtros), 0, 0);
    g->addWidget(cbSituacao, 1, 0);
    g->addWidget(UlstContas_Rotulo(QStringLiteral("Forma de Pagamento"), filtros), 0, 1);
    g->addWidget(cbFormaPgto, 1, 1);
    g->addWidget(lblPessoa, 0, 2);
    auto *pessoa = new QHBoxLayout;
    pessoa->addWidget(edtCodigo, 1);
    pessoa->addWidget(edtNome, 4);
    pessoa->addWidget(btnPessoa);
    pessoa->addWidget(btnLimpar);
    g->addLayout(pessoa, 1, 2);
    g->addWidget(UlstContas_Rotulo(QStringLiteral("Grupo"), filtros), 0, 3);
    g->addWidget(cbGrupos, 1, 3);
    g->addWidget(UlstContas_Rotulo(QStringLiteral("Período de "), filtros), 0, 4);
    g->addWidget(dpInicio, 1, 4);
    g->addWidget(UlstContas_Rotulo(QStringLiteral(" a "), filtros), 0, 5);
    g->addWidget(dpFim, 1, 5);
    g->addWidget(cbSomentePrazo, 1, 6);

    auto *acoes = new QWidget(this);
    acoes->setObjectName(QStringLiteral("pnlAcoes"));
    auto *h = new QHBoxLayout(acoes);
    h->setContentsMargins(4, 0, 4, 0);
    btnLancar = UlstContas_Botao(acoes, h, "btnLancar", QStringLiteral("Lançar (F4)"));
    btnBaixar = UlstContas_Botao(acoes, h, "btnBaixar", QStringLiteral("Baixar (F5)"));
    btnEstornar = UlstContas_Botao(acoes, h, "btnEstornar", QStringLiteral("Estornar (F6)"));
    btnCancelar = UlstContas_Botao(acoes, h, "btnCancelar", QStringLiteral("Cancelar (F7)"));
    btnBaixarCredito = UlstContas_Botao(acoes, h, "btnBaixarCredito", QStringLiteral("Baixar c/ Créd."));
    btnAdicionais = UlstContas_Botao(acoes, h, "btnAdicionais", QStringLiteral("Alt. Adicionais"));
    btnBoleto = UlstContas_Botao(acoes, h, "btnBoleto", QStringLiteral("Boleto"));
    btnBloqueto = UlstContas_Botao(acoes, h, "btnBloqueto", QStringLiteral("Bloqueto"));
    btnNotaPromissoria = UlstContas_Botao(acoes, h, "btnNotaPromissoria", QStringLiteral("Nota Pro."));
    h->addStretch(1);
    btnBaixarCredito->setVisible(m_receber);
    btnAdicionais->setVisible(m_receber);

    auto *totais = new QWidget(this);
    totais->setObjectName(QStringLiteral("pnlTotais"));
    auto *t = new QGridLayout(totais);
    t->setContentsMargins(4, 0, 4, 4);
    edtContatos = UlstContas_Total(totais, "edtContatos");
    edtContatos->setAlignment(Qt::AlignLeft);
    edtNomeFantasia = UlstContas_Total(totais, "edtNomeFantasia");
    edtNomeFantasia->setAlignment(Qt::AlignLeft);
    edtContasPagas = UlstContas_Total(totais, "edtContasPagas");
    edtContasVencer = UlstContas_Total(totais, "edtContasVencer");
    edtContasVencidas = UlstContas_Total(totais, "edtContasVencidas");
    edtGeral = UlstContas_Total(totais, "edtGeral");
    lblContasPagas = UlstContas_Rotulo(m_receber ? QStringLiteral("Contas Recebidas") : QStringLiteral("Contas Pagas"),
                                       totais, "lblContasPagas");
    t->addWidget(UlstContas_Rotulo(QStringLiteral("Contatos"), totais), 0, 0);
    t->addWidget(edtContatos, 1, 0);
    t->addWidget(UlstContas_Rotulo(QStringLiteral("Nome Fantasia"), totais), 0, 1);
    t->addWidget(edtNomeFantasia, 1, 1);
    t->addWidget(lblContasPagas, 0, 2);
    t->addWidget(edtContasPagas, 1, 2);
    t->addWidget(UlstContas_Rotulo(QStringLiteral("Contas a Vencer"), totais), 0, 3);
    t->addWidget(edtContasVencer, 1, 3);
    t->addWidget(UlstContas_Rotulo(QStringLiteral("Contas Vencidas"), totais), 0, 4);
    t->addWidget(edtContasVencidas, 1, 4);
    t->addWidget(UlstContas_Rotulo(QStringLiteral("Total Geral"), totais), 0, 5);
    t->addWidget(edtGeral, 1, 5);

    m_layout->insertWidget(0, filtros);
    m_layout->insertWidget(1, acoes);
    m_layout->insertWidget(3, totais);

    // The base's add, edit, delete and print with this screen's checks in front.
    disconnect(BtnDelete, &QPushButton::clicked, this, &TlstBase::BtnDeleteClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstContas::BtnDeleteClickContas);
    DefinirAcao(BtnDelete, [this] { BtnDeleteClickContas(); });
    disconnect(BtnPrint, &QPushButton::clicked, this, &TlstBase::BtnPrintClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TlstContas::BtnPrintClickContas);
    disconnect(BtnAdd, &QPushButton::clicked, this, &TlstBase::BtnAddClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TlstContas::BtnAddClickContas);
    DefinirAcao(BtnAdd, [this] { BtnAddClickContas(); });
    disconnect(BtnEdit, &QPushButton::clicked, this, &TlstBase::BtnEditClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstContas::BtnEditClickContas);
    DefinirAcao(BtnEdit, [this] { BtnEditClickContas(); });
    disconnect(cxGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { BtnEditClickContas(); });
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstContas::BtnLocalizarClick);

    connect(btnLancar, &QPushButton::clicked, this, &TlstContas::btnLancarClick);
    connect(btnBaixar, &QPushButton::clicked, this, &TlstContas::btnBaixarClick);
    connect(btnBaixarCredito, &QPushButton::clicked, this, &TlstContas::btnBaixarCreditoClick);
    connect(btnEstornar, &QPushButton::clicked, this, &TlstContas::btnEstornarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TlstContas::btnCancelarClick);
    connect(btnBoleto, &QPushButton::clicked, this, &TlstContas::btnBoletoClick);
    connect(btnBloqueto, &QPushButton::clicked, this, &TlstContas::btnBloquetoClick);
    connect(btnNotaPromissoria, &QPushButton::clicked, this, &TlstContas::btnNotaPromissoriaClick);
    connect(btnAdicionais, &QPushButton::clicked, this, &TlstContas::btnAdicionaisClick);
    connect(btnPessoa, &QPushButton::clicked, this, &TlstContas::btnPessoaClick);
    connect(btnLimpar, &QPushButton::clicked, this, &TlstContas::btnLimparClick);
    connect(edtCodigo, &QLineEdit::returnPressed, this, &TlstContas::edtCodigoEnter);
    for (TComboBoxEx2 *c : {cbSituacao, cbFormaPgto, cbGrupos}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { filtrarECalcular(); });
    }
    for (TDateEditEx *d : {dpInicio, dpFim}) {
        connect(d, &QDateEdit::dateChanged, this, [this] { filtrarECalcular(); });
    }
    connect(cbSomentePrazo, &QCheckBox::toggled, this, [this] { filtrarECalcular(); });
    if (ZQMestre()) {
        cxGrid1->setItemDelegate(new UlstContas_Aparencia(cxGrid1, ZQMestre()));
        connect(ZQMestre(), &TDataSet::RecordChanged, this, [this] { mostrarContato(); });
        connect(ZQMestre(), &TDataSet::DataReset, this, [this] { mostrarContato(); });
    }
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { sincronizarLinha(); });
}

void TlstContas::FormCreate()
{
    TlstBase::FormCreate();
    QStringList itens{QStringLiteral(" - Todas")};
    itens << GetListaTipoPg();
    const QSignalBlocker b(cbFormaPgto);
    cbFormaPgto->SetItems(itens);
    cbFormaPgto->SetItemIndex(0);
}

void TlstContas::FormShow()
{
    TlstBase::FormShow();
    m_mostrado = true;
    filtrarECalcular();
    edtCodigo->setFocus(Qt::OtherFocusReason);
}

void TlstContas::FormActivate()
{
    if (bCalcular) {
        bCalcular = false;
        CalcularContas();
    }
}

bool TlstContas::FormKeyDown(QKeyEvent *e, QWidget *focused)
{
    if (TlstBase::FormKeyDown(e, focused)) {
        return true;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    QPushButton *b = e->key() == Qt::Key_F4   ? btnLancar
                     : e->key() == Qt::Key_F5 ? btnBaixar
                     : e->key() == Qt::Key_F6 ? btnEstornar
                     : e->key() == Qt::Key_F7 ? btnCancelar
                                              : nullptr;
    if (!b) {
        return false;
    }
    Pressionar(b);
    return true;
}

TFiltroContas TlstContas::FiltroAtual() const
{
    TFiltroContas f;
    f.Tipo = m_receber ? QStringLiteral("C") : QStringLiteral("D");
    f.IdPessoa = m_idPessoa;
    f.Situacao = TSituacaoFiltroContas(std::clamp(cbSituacao->currentIndex(), 0, 3));
    f.CodTipoPg = cbFormaPgto->currentIndex() > 0 ? cbFormaPgto->GetCode().toString() : QString();
    f.Inicio = QDateTime(dpInicio->date(), QTime(0, 0, 0));
    f.Fim = QDateTime(dpFim->date(), QTime(23, 59, 59));
    f.SomentePrazo = cbSomentePrazo->isChecked();
    return f;
}

void TlstContas::Filtrar()
{
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    if (AplicarFiltroContas(*q, FiltroAtual())) {
        UlstContas_Rotular(q);
        SetZQMestre(q);
    }
    mostrarContato();
}

void TlstContas::CalcularContas()
{
    const TTotaisContas t = CalcularTotaisContas(FiltroAtual());
    edtContasPagas->setText(t.Pagas.toBrazilian(2));
    edtContasVencer->setText(t.AVencer.toBrazilian(2));
    edtContasVencidas->setText(t.Vencidas.toBrazilian(2));
    edtGeral->setText(t.Geral.toBrazilian(2));
}

void TlstContas::filtrarECalcular()
{
    if (!m_mostrado) {
        return;
    }
    Guard("Filtrar", [this] {
        Filtrar();
        CalcularContas();
    });
}

void TlstContas::depoisDoDialogo()
{
    // The dialogs commit their own work: the rows and the totals are read again at once.
    bCalcular = false;
    Filtrar();
    CalcularContas();
}

int TlstContas::executar(QDialog &dialogo)
{
    return ExecutarDialogo ? ExecutarDialogo(dialogo) : dialogo.exec();
}

bool TlstContas::vazia() const
{
    const TDataSet *q = ZQMestre();
    return !q || !q->Active() || q->IsEmpty();
}

bool TlstContas::semOperador() const
{
    if (IdOperadorLogado.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), windowTitle(), MsgFlags::Error);
        return true;
    }
    return false;
}

void TlstContas::sincronizarLinha()
{
    TDataSet *q = ZQMestre();
    const QModelIndex current = cxGrid1->currentIndex();
    if (q && q->Active() && current.isValid() && current.row() < q->RecordCount() &&
        current.row() + 1 != q->RecNo() && q->State() == TDataSetState::dsBrowse) {
        q->SetRecNo(current.row() + 1);
    }
}

QString TlstContas::campo(const char *nome) const
{
    const TDataSet *q = ZQMestre();
    if (vazia()) {
        return QString();
    }
    const_cast<TlstContas *>(this)->sincronizarLinha();
    const TField *f = q->FindField(QString::fromLatin1(nome));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

void TlstContas::mostrarContato()
{
    edtContatos->setText(campo("Contatos"));
    edtNomeFantasia->setText(campo("nomeFantasia"));
}

QStringList TlstContas::idsSelecionados() const
{
    QStringList ids;
    const TDataSet *q = ZQMestre();
    if (vazia() || !cxGrid1->selectionModel()) {
        return ids;
    }
    const TField *f = q->FindField(QStringLiteral("idConta"));
    QModelIndexList linhas = cxGrid1->selectionModel()->selectedRows();
    std::sort(linhas.begin(), linhas.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &i : linhas) {
        if (f && i.row() < q->RecordCount()) {
            ids << q->RowValue(i.row(), f).toString();
        }
    }
    return ids;
}

// ---- actions ----------------------------------------------------------------------------------

void TlstContas::btnLancarClick()
{
    Guard("btnLancarClick", [this] {
        if (semOperador()) {
            return;
        }
        bCalcular = true;
        TfrmLancaContas dlg(this, DM1);
        executar(dlg);
        depoisDoDialogo();
    });
}

void TlstContas::BtnAddClickContas()
{
    Guard("BtnAddClick", [this] {
        if (semOperador()) {
            return;
        }
        bCalcular = true;
        TlstBase::BtnAddClick();
    });
}

void TlstContas::BtnEditClickContas()
{
    Guard("BtnEditClick", [this] {
        if (semOperador()) {
            return;
        }
        bCalcular = true;
        TlstBase::BtnEditClick();
    });
}

void TlstContas::btnBaixarClick()
{
    Guard("btnBaixarClick", [this] {
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para ser baixado."), windowTitle(), MsgFlags::Error);
            return;
        }
        if (campo("status") != QLatin1String("A")) {
            ShowMessageBox(QStringLiteral("A conta não esta em aberto portanto não pode ser baixada."), windowTitle(),
                           MsgFlags::Information);
            return;
        }
        if (semOperador()) {
            return;
        }
        bCalcular = true;
        TfrmBaixa dlg(this, DM1);
        dlg.fPagoSaldo = false;
        if (dlg.Carregar(campo("idConta"))) {
            executar(dlg);
        }
        depoisDoDialogo();
    });
}

void TlstContas::btnBaixarCreditoClick()
{
    Guard("btnBaixarCreditoClick", [this] {
        try {
            if (!m_receber) {
                return;
            }
            if (vazia()) {
                ShowMessageBox(QStringLiteral("Não existe registro para ser baixado."), windowTitle(),
                               MsgFlags::Error);
                return;
            }
            if (campo("status") != QLatin1String("A")) {
                ShowMessageBox(QStringLiteral("A conta não esta em aberto portanto não pode ser baixada."),
                               windowTitle(), MsgFlags::Information);
                return;
            }
            if (semOperador()) {
                return;
            }
            const qint64 idConta = campo("idConta").toLongLong();
            const TCreditoConta credito = CreditoDaConta(*DM1, idConta, campo("idPessoa").toInt());
            if (!credito.TemSaldo()) {
                ShowMessageBox(QStringLiteral("Cliente sem saldo suficiente!"), windowTitle(), MsgFlags::Error);
                return;
            }
            const QString pergunta = QStringLiteral("Seu saldo disponível é: ") + credito.Saldo.toBrazilian(2) +
                                     QStringLiteral("\nO valor da conta é: ") + credito.Devido.toBrazilian(2) +
                                     QStringLiteral("\nQuanto você deseja usar do crédito?");
            QString resposta = credito.Maximo().toBrazilian(2);
            Currency valor;
            for (;;) {
                if (!InputQuery(windowTitle(), pergunta, resposta)) {
                    return;
                }
                bool ok = false;
                valor = Currency::fromBrazilian(resposta.trimmed(), &ok);
                if (!ok) {
                    valor = Currency();
                }
                if (credito.Aceita(valor)) {
                    break;
                }
            }
            bCalcular = true;
            // The dialog checks the balance again inside its own transaction before it writes.
            TfrmBaixa dlg(this, DM1);
            dlg.fPagoSaldo = true;
            if (dlg.Carregar(QString::number(idConta))) {
                dlg.edtValPago->setText(valor.toBrazilian(2));
                dlg.edtValPago->SetReadOnlyEx(true);
                executar(dlg);
            }
            depoisDoDialogo();
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("lstContas.PagarcomCredito\r") + e.message());
        }
    });
}

void TlstContas::btnEstornarClick()
{
    Guard("btnEstornarClick", [this] {
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para ser estornado."), windowTitle(), MsgFlags::Error);
            return;
        }
        if (campo("status") != QLatin1String("P")) {
            ShowMessageBox(QStringLiteral("A conta não esta baixada."), windowTitle(), MsgFlags::Information);
            return;
        }
        if (semOperador()) {
            return;
        }
        bCalcular = true;
        TfrmEstorno dlg(this, DM1);
        dlg.PreencherDaConta(campo("idConta").toLongLong());
        executar(dlg);
        depoisDoDialogo();
    });
}

void TlstContas::btnCancelarClick()
{
    Guard("btnCancelarClick", [this] {
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para ser cancelado."), windowTitle(), MsgFlags::Error);
            return;
        }
        if (campo("status") != QLatin1String("A")) {
            ShowMessageBox(QStringLiteral("Esta conta não está em Aberto"), windowTitle(), MsgFlags::Error);
            return;
        }
        if (semOperador()) {
            return;
        }
        const QString id = campo("idConta");
        if (ShowMessageBox(QStringLiteral("Deseja cancelar a conta ") + id + QLatin1Char('?'), windowTitle(),
                           MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        QString motivo;
        for (;;) {
            QString resposta;
            if (!InputQuery(QStringLiteral("Informe o motivo do Cancelamento"),
                            QStringLiteral("O motivo do cancelamento deve possuir no minimo 15 caracteres"), resposta)) {
                return;
            }
            motivo = resposta.trimmed();
            if (motivo.isEmpty()) {
                return;
            }
            if (motivo.size() >= 15) {
                break;
            }
        }
        // CancelarConta cuts the reason to its column.
        const bool feito = ExecutarGravacao(
            ZQMestre()->Connection(), [&] { return CancelarConta(motivo, id.toLongLong()); }, [] {}, true);
        if (feito) {
            Filtrar();
            CalcularContas();
        }
    });
}

void TlstContas::BtnDeleteClickContas()
{
    Guard("BtnDeleteClick", [this] {
        if (semOperador()) {
            return;
        }
        if (!vazia()) {
            const QString origem = campo("tpOrigem").toUpper();
            if (origem == QLatin1String("DNF") || origem == QLatin1String("MOV")) {
                ShowMessageBox(
                    QStringLiteral("Esta conta esta associada a uma movimentação por isso NÃO pode ser apagada."),
                    windowTitle(), MsgFlags::Information);
                return;
            }
            if (campo("status") == QLatin1String("P")) {
                ShowMessageBox(QStringLiteral("não é possível apagar uma conta baixada."), windowTitle(),
                               MsgFlags::Information);
                return;
            }
        }
        TlstBase::BtnDeleteClick();
        CalcularContas();
    });
}

void TlstContas::BtnPrintClickContas()
{
    Guard("BtnPrintClick", [this] {
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para imprimir"), windowTitle(), MsgFlags::Error);
            return;
        }
        TrptReciboConta recibo(this, ZQMestre()->Connection());
        recibo.IdConta = campo("idConta");
        executar(recibo);
    });
}

void TlstContas::btnBoletoClick()
{
    Guard("btnBoletoClick", [this] {
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para ser gerado boleto."), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        if (semOperador()) {
            return;
        }
        const QStringList ids = idsSelecionados();
        if (ids.isEmpty()) {
            return;
        }
        TrptUnicoBoleto dlg(*ZQMestre()->Connection(), this);
        dlg.IDs = ids.join(QLatin1Char(','));
        executar(dlg);
    });
}

void TlstContas::btnBloquetoClick()
{
    Guard("btnBloquetoClick", [this] {
        if (semOperador()) {
            return;
        }
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para ser gerado boleto."), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        QStringList ids = idsSelecionados();
        if (ids.isEmpty()) {
            ids << campo("idConta");
        }
        TrptCarneBloqueto carne(this, ZQMestre()->Connection());
        carne.TipoOrigem = toSem;
        carne.IdOrigem = ids.join(QLatin1Char(','));
        carne.Imprimir();
    });
}

void TlstContas::btnNotaPromissoriaClick()
{
    Guard("btnNotaPromissoriaClick", [this] {
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para ser gerado promissoria."), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        QSqlQuery q(ZQMestre()->Connection()->Db());
        q.prepare(QStringLiteral("SELECT p.razaoSocial, p.cpfCnpj, c.uf, c.cidade, p.bairro, p.logradouro, p.numero "
                                 "FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade "
                                 "WHERE p.idPessoa = :id"));
        q.bindValue(QStringLiteral(":id"), campo("idPessoa").toInt());
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
        TPessoaNota pessoa;
        if (q.next()) {
            pessoa.Nome = q.value(0).toString();
            pessoa.CpfCnpj = q.value(1).toString();
            pessoa.Estado = q.value(2).toString();
            pessoa.Cidade = q.value(3).toString();
            pessoa.Bairro = q.value(4).toString();
            pessoa.Logradouro = q.value(5).toString();
            pessoa.Numero = q.value(6).toString();
        }
        TPessoaNota empresa;
        empresa.Nome = Empresa.RazaoSocial;
        empresa.CpfCnpj = Empresa.CNPJ;
        empresa.Estado = Empresa.UF;
        empresa.Cidade = Empresa.Cidade;
        empresa.Bairro = Empresa.Bairro;
        empresa.Logradouro = Empresa.Logradouro;
        empresa.Numero = Empresa.Numero;
        TrptNotaPromissoria nota(this);
        nota.Nota.Numero = campo("idConta").toLongLong();
        nota.Nota.Emissao = QDate::fromString(campo("dtLancamento").left(10), Qt::ISODate);
        nota.Nota.Vencimento = QDate::fromString(campo("dtVencimento").left(10), Qt::ISODate);
        nota.Nota.Valor = ZQMestre()->FieldByName(QStringLiteral("valor"))->AsCurrency();
        if (m_receber) {
            pessoa.Nome = campo("idPessoa") + QStringLiteral(" - ") + campo("Nome");
            nota.Emitente = pessoa;
            nota.Credor = empresa;
        } else {
            pessoa.Nome = campo("Nome");
            nota.Emitente = empresa;
            nota.Credor = pessoa;
        }
        executar(nota);
    });
}

void TlstContas::btnAdicionaisClick()
{
    Guard("btnAdicionaisClick", [this] {
        if (!m_receber) {
            return;
        }
        if (vazia()) {
            ShowMessageBox(QStringLiteral("Não existe registro para ser alterado os adicionais."), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        TFormClass::Of<TlstDescriminacao>().Abrir();
    });
}

// ---- person -----------------------------------------------------------------------------------

void TlstContas::edtCodigoEnter()
{
    Guard("edtCodigoKeyPress", [this] {
        const QString codigo = edtCodigo->text().trimmed();
        if (codigo.isEmpty()) {
            btnPessoaClick();
            return;
        }
        QSqlQuery q(ZQMestre()->Connection()->Db());
        q.prepare(QStringLiteral("SELECT idPessoa, razaoSocial FROM pessoas WHERE idPessoa = :id"));
        q.bindValue(QStringLiteral(":id"), codigo.toLongLong());
        if (!q.exec()) {
            throw Exception(q.lastError().text());
        }
        if (!q.next()) {
            edtCodigo->clear();
            ShowMessageBox(QStringLiteral("Código não encontrado."), windowTitle(), MsgFlags::Error);
            return;
        }
        m_idPessoa = q.value(0).toInt();
        edtCodigo->setText(q.value(0).toString());
        edtNome->setText(q.value(1).toString());
        Filtrar();
        CalcularContas();
    });
}

void TlstContas::btnPessoaClick()
{
    Guard("btnPessoaClick", [this] {
        static const char *const gruposReceber[] = {"(p.tpCliente = 'S' OR p.tpFinanceira = 'S')",
                                                    "p.tpCliente = 'S'", "p.tpFinanceira = 'S'"};
        static const char *const gruposPagar[] = {"(p.tpFornecedor = 'S' OR p.tpBeneficiario = 'S')",
                                                  "p.tpFornecedor = 'S'", "p.tpBeneficiario = 'S'"};
        const int g = std::clamp(cbGrupos->currentIndex(), 0, 2);
        const QString grupo = QString::fromLatin1(m_receber ? gruposReceber[g] : gruposPagar[g]);
        TlstAuxiliar busca(this, *ZQMestre()->Connection());
        busca.setWindowTitle(m_receber ? QStringLiteral("Lista Auxiliar de Clientes")
                                       : QStringLiteral("Lista Auxiliar de Fornecedores"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, p.nomeFantasia AS "
                           "`Nome Fantasia`, c.cidade AS `Cidade`, c.uf AS `UF`") +
                (m_receber ? QStringLiteral(", p.nomeMae AS `Nome da Mãe`") : QString()),
            QStringLiteral("FROM pessoas p LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
            QStringLiteral("WHERE ") + grupo,
            QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%' OR "
                           "c.cidade LIKE '%%' OR c.uf LIKE '%%'") +
                (m_receber ? QStringLiteral(" OR p.nomeMae LIKE '%%')") : QStringLiteral(")")),
            QStringLiteral("ORDER BY p.razaoSocial")});
        if (executar(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() || busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        m_idPessoa = busca.zrqAuxiliar->FieldByName(QStringLiteral("Id. Pessoa"))->AsInteger();
        edtCodigo->setText(QString::number(m_idPessoa));
        edtNome->setText(busca.zrqAuxiliar->FieldByName(QStringLiteral("Razão Social"))->AsString());
        Filtrar();
        CalcularContas();
    });
}

void TlstContas::btnLimparClick()
{
    Guard("btnLimparClick", [this] {
        m_idPessoa = 0;
        edtCodigo->clear();
        edtNome->setText(QStringLiteral("Todos"));
        {
            const QSignalBlocker b(cbSituacao);
            cbSituacao->setCurrentIndex(1);
        }
        Filtrar();
        CalcularContas();
    });
}

void TlstContas::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (!q) {
            return;
        }
        const TFiltroContas f = FiltroAtual();
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        TDataSet *z = busca.zrqAuxiliar;
        z->SetSQL(QStringList{
            QStringLiteral("SELECT c.idConta AS `ID`, c.dtLancamento AS `Dt. Lançam.`, p.razaoSocial AS `Nome`, "
                           "c.dtVencimento AS `Dt. Vencim.`, c.parcela AS `Par.`, c.qtdeParcelas AS `Qtde. Par.`, "
                           "c.valor AS `Valor`, c.dtBaixa AS `Dt. Baixa`, c.valBaixa AS `Val. Baixa`, "
                           "c.historico AS `Histórico`"),
            QStringLiteral("FROM contas c LEFT JOIN pessoas p ON p.idPessoa = c.idPessoa"),
            QStringLiteral("WHERE ") + CondicaoFiltroContas(f),
            QStringLiteral("  AND (c.idConta LIKE '%%' OR c.dtLancamento LIKE '%%' OR p.razaoSocial LIKE '%%' OR "
                           "c.dtVencimento LIKE '%%' OR c.parcela LIKE '%%' OR c.qtdeParcelas LIKE '%%' OR "
                           "c.valor LIKE '%%' OR c.dtBaixa LIKE '%%' OR c.valBaixa LIKE '%%' OR c.historico LIKE '%%')"),
            QStringLiteral("ORDER BY c.idConta")});
        const QVariantMap p = ParametrosFiltroContas(f);
        for (auto it = p.cbegin(); it != p.cend(); ++it) {
            z->SetParam(it.key(), it.value());
        }
        if (executar(busca) != QDialog::Accepted || !z->Active() || z->IsEmpty() || !q->Active()) {
            return;
        }
        const QString id = z->FieldByName(QStringLiteral("ID"))->AsString();
        IrParaLinha(*q, q->FieldByName(QStringLiteral("idConta")), id, cxGrid1);
        cxGrid1->setFocus();
    });
}
