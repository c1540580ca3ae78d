#include "finance/ui/UlstLivroCaixa.h"

#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DBGridEx.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditEx.h"
#include "core/ui/IrParaLinha.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "finance/UFinanceiro.h"
#include "finance/ui/CadastrosFinanceiro.h"
#include "finance/ui/UfchLivroCaixa.h"
#include "finance/ui/UfrmBaixa.h"
#include "finance/ui/UfrmTransferencia.h"
#include "finance/ui/UrptMovimentacaoCaixa.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QSignalBlocker>
#include <QTime>

namespace {

// Credits in green, debits in red, while the query has the field of the kind.
class UlstLivroCaixa_Cores : public QStyledItemDelegate
{
public:
    UlstLivroCaixa_Cores(QObject *parent, const TlstLivroCaixa *lista) : QStyledItemDelegate(parent), m_lista(lista) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor cor = m_lista ? m_lista->CorDaLinha(index.row()) : QColor();
        if (cor.isValid()) {
            option->palette.setColor(QPalette::Text, cor);
        }
    }

private:
    QPointer<const TlstLivroCaixa> m_lista;
};

const char *const UlstLivroCaixa_Colunas[][2] = {
    {"idLivroCaixa", "ID"},     {"dtLancamento", "Dt. Lançamento"}, {"tipo", "Tipo"},        {"valor", "Valor"},
    {"historico", "Histórico"}, {"contaCaixa", "Conta Caixa"},      {"nomeCaixa", "Caixa"},  {"codTipoPg", "Tipo Pg"},
    {"Operador", "Operador"},   {"docGerador", "Doc. Gerador"},     {"razaoSocial", "Nome"}, {"leitura", "Leitura"},
};

void UlstLivroCaixa_Rotular(TDataSet *q)
{
    if (!q || !q->Active()) {
        return;
    }
    for (int i = 0; i < q->FieldCount(); ++i) {
        TField *f = q->Fields(i);
        f->Visible = false;
        for (const auto &c : UlstLivroCaixa_Colunas) {
            if (f->FieldName().compare(QString::fromLatin1(c[0]), Qt::CaseInsensitive) == 0) {
                f->SetDisplayLabel(QString::fromUtf8(c[1]));
                f->Visible = true;
            }
        }
    }
}

TEditEx *UlstLivroCaixa_Saldo(QWidget *pai, const char *nome)
{
    auto *e = new TEditEx(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetReadOnlyEx(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}

TDateEditEx *UlstLivroCaixa_Data(QWidget *pai, const char *nome, const QDateTime &valor)
{
    auto *d = new TDateEditEx(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    d->setDateTime(valor);
    return d;
}

} // namespace

void RegistrarDireitosLivroCaixa()
{
    CadastrosFinanceiro_Direitos(QStringLiteral("lstLivroCaixa"), QStringLiteral("fchLivroCaixa"),
                                 QStringLiteral("Livro Caixa"));
}

TlstLivroCaixa::TlstLivroCaixa(QWidget *parent) : TlstBase(parent)
{
    setWindowTitle(QStringLiteral("Livro Caixa"));
    SetZQMestre(DM1 ? DM1->zqLivroCaixa : nullptr);
    Ficha = TFormClass::Of<TfchLivroCaixa>();

    auto *topo = new QWidget(this);
    topo->setObjectName(QStringLiteral("pnlTopo"));
    auto *g = new QGridLayout(topo);
    g->setContentsMargins(4, 4, 4, 4);
    cbCaixa = new TComboBoxEx2(topo);
    cbCaixa->setObjectName(QStringLiteral("cbCaixa"));
    cbCaixa->SetAutoDrop(false);
    cbFormaPgto = new TComboBoxEx2(topo);
    cbFormaPgto->setObjectName(QStringLiteral("cbFormaPgto"));
    cbFormaPgto->SetAutoDrop(false);
    dpInicio = UlstLivroCaixa_Data(topo, "dpInicio", QDateTime());
    dpFim = UlstLivroCaixa_Data(topo, "dpFim", QDateTime());
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), topo);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    g->addWidget(new QLabel(QStringLiteral("Caixa"), topo), 0, 0);
    g->addWidget(cbCaixa, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Forma de Pagamento"), topo), 0, 1);
    g->addWidget(cbFormaPgto, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Período de "), topo), 0, 2);
    g->addWidget(dpInicio, 1, 2);
    g->addWidget(new QLabel(QStringLiteral(" a "), topo), 0, 3);
    g->addWidget(dpFim, 1, 3);
    g->addWidget(btnFiltrar, 1, 4);
    g->setColumnStretch(5, 1);

    auto *baixo = new QWidget(this);
    baixo->setObjectName(QStringLiteral("pnlSaldos"));
    auto *t = new QGridLayout(baixo);
    t->setContentsMargins(4, 0, 4, 4);
    edtSaldoAnterior = UlstLivroCaixa_Saldo(baixo, "edtSaldoAnterior");
    edtCredDia = UlstLivroCaixa_Saldo(baixo, "edtCredDia");
    edtDebDia = UlstLivroCaixa_Saldo(baixo, "edtDebDia");
    edtSaldoAcumulado = UlstLivroCaixa_Saldo(baixo, "edtSaldoAcumulado");
    QPalette verde = edtCredDia->palette();
    verde.setColor(QPalette::Text, QColor(Qt::darkGreen));
    edtCredDia->setPalette(verde);
    QPalette vermelho = edtDebDia->palette();
    vermelho.setColor(QPalette::Text, QColor(Qt::red));
    edtDebDia->setPalette(vermelho);
    QFont negrito = edtSaldoAcumulado->font();
    negrito.setBold(true);
    edtSaldoAcumulado->setFont(negrito);
    edtBaixa = new TEditEx(baixo);
    edtBaixa->setObjectName(QStringLiteral("edtBaixa"));
    t->addWidget(new QLabel(QStringLiteral("Baixa de Contas a receber"), baixo), 0, 0);
    t->addWidget(edtBaixa, 1, 0);
    t->addWidget(new QLabel(QStringLiteral("Saldo Anterior"), baixo), 0, 1);
    t->addWidget(edtSaldoAnterior, 1, 1);
    t->addWidget(new QLabel(QStringLiteral("Crédito"), baixo), 0, 2);
    t->addWidget(edtCredDia, 1, 2);
    t->addWidget(new QLabel(QStringLiteral("Débito"), baixo), 0, 3);
    t->addWidget(edtDebDia, 1, 3);
    t->addWidget(new QLabel(QStringLiteral("Saldo Geral"), baixo), 0, 4);
    t->addWidget(edtSaldoAcumulado, 1, 4);

    m_layout->insertWidget(0, topo);
    m_layout->insertWidget(2, baixo);

    btnTransferencia = new QPushButton(QStringLiteral("Transferência"), lcBotoes);
    btnTransferencia->setObjectName(QStringLiteral("btnTransferencia"));
    btnTransferencia->setToolTip(QStringLiteral("Transferência entre contas"));
    btnTransferencia->setFixedSize(90, 29);
    if (auto *barra = qobject_cast<QHBoxLayout *>(lcBotoes ? lcBotoes->layout() : nullptr)) {
        barra->insertWidget(1, btnTransferencia);
    }

    // The base's add, edit, delete and print with this screen's checks in front.
    disconnect(BtnAdd, &QPushButton::clicked, this, &TlstBase::BtnAddClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TlstLivroCaixa::BtnAddClickLivro);
    DefinirAcao(BtnAdd, [this] { BtnAddClickLivro(); });
    disconnect(BtnEdit, &QPushButton::clicked, this, &TlstBase::BtnEditClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TlstLivroCaixa::BtnEditClickLivro);
    DefinirAcao(BtnEdit, [this] { BtnEditClickLivro(); });
    disconnect(cxGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { BtnEditClickLivro(); });
    disconnect(BtnDelete, &QPushButton::clicked, this, &TlstBase::BtnDeleteClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TlstLivroCaixa::BtnDeleteClickLivro);
    DefinirAcao(BtnDelete, [this] { BtnDeleteClickLivro(); });
    disconnect(BtnPrint, &QPushButton::clicked, this, &TlstBase::BtnPrintClick);
    connect(BtnPrint, &QPushButton::clicked, this, &TlstLivroCaixa::BtnPrintClickLivro);
    connect(BtnLocalizar, &QPushButton::clicked, this, &TlstLivroCaixa::BtnLocalizarClick);
    connect(btnFiltrar, &QPushButton::clicked, this, &TlstLivroCaixa::btnFiltrarClick);
    connect(btnTransferencia, &QPushButton::clicked, this, &TlstLivroCaixa::btnTransferenciaClick);
    connect(edtBaixa, &QLineEdit::returnPressed, this, &TlstLivroCaixa::edtBaixaEnter);
    for (TComboBoxEx2 *c : {cbCaixa, cbFormaPgto}) {
        connect(c, &QComboBox::currentIndexChanged, this, &TlstLivroCaixa::cbCaixaChange);
    }
    if (ZQMestre()) {
        cxGrid1->setItemDelegate(new UlstLivroCaixa_Cores(cxGrid1, this));
    }
}

void TlstLivroCaixa::FormCreate()
{
    TlstBase::FormCreate();
    bCalcular = false;
    BtnPrint->setVisible(true);
}

void TlstLivroCaixa::FormShow()
{
    Guard("FormShow", [this] {
        {
            const QSignalBlocker b1(cbCaixa);
            const QSignalBlocker b2(cbFormaPgto);
            cbCaixa->SetItems(GetListaCaixas(IdOperadorLogado));
            cbCaixa->SetItemIndex(cbCaixa->count() > 0 ? 0 : -1);
            QStringList tipos{QStringLiteral(" - Todas")};
            tipos << GetListaTipoPg();
            cbFormaPgto->SetItems(tipos);
            cbFormaPgto->SetItemIndex(0);
            const QDate hoje = QDate::currentDate();
            dpInicio->setDateTime(QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
            dpFim->setDateTime(QDateTime(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()), QTime(23, 59, 59, 999)));
        }
        m_mostrado = true;
        FiltrarLancamentos(ChaveCaixa());
        CalcularSaldos(ChaveCaixa());
        edtBaixa->clear();
    });
    TlstBase::FormShow();
}

void TlstLivroCaixa::FormActivate()
{
    if (bCalcular) {
        bCalcular = false;
        CalcularSaldos(ChaveCaixa());
    }
}

bool TlstLivroCaixa::FormKeyDown(QKeyEvent *e, QWidget *focused)
{
    // The write-off field keeps its keys (Enter writes the account off, Delete edits the number).
    if (focused && (focused == edtBaixa || edtBaixa->isAncestorOf(focused))) {
        return false;
    }
    return TlstBase::FormKeyDown(e, focused);
}

QColor TlstLivroCaixa::CorDaLinha(int linha) const
{
    const TDataSet *q = ZQMestre();
    if (!q || !q->Active() || linha < 0 || linha >= q->RecordCount()) {
        return QColor();
    }
    const TField *tipo = q->FindField(QStringLiteral("tipo"));
    if (!tipo) {
        return QColor();
    }
    const QString t = q->RowValue(linha, tipo).toString().trimmed().toUpper();
    if (t == QLatin1String("C")) {
        return QColor(Qt::darkGreen);
    }
    if (t == QLatin1String("D")) {
        return QColor(Qt::red);
    }
    return QColor();
}

QString TlstLivroCaixa::ChaveCaixa() const
{
    return CadastrosFinanceiro_Chave(cbCaixa);
}

// A bare end date (00:00:00) is summed to the end of that day: the edit shows that end, so the
// totals on the screen are always those of the period it shows.
void TlstLivroCaixa::MostrarFimSomado()
{
    const QDateTime fim = RegrasLivroCaixa::FimDoPeriodo(dpFim->dateTime());
    if (dpFim->dateTime().isValid() && fim != dpFim->dateTime()) {
        const QSignalBlocker b(dpFim);
        dpFim->setDateTime(fim);
    }
}

RegrasLivroCaixa::TFiltro TlstLivroCaixa::Filtro(const QString &chave) const
{
    RegrasLivroCaixa::TFiltro f;
    f.SemCaixas = cbCaixa->count() == 0;
    f.Chave = chave;
    f.CodTipoPg = cbFormaPgto->currentIndex() > 0 ? CadastrosFinanceiro_Chave(cbFormaPgto) : QString();
    f.Inicio = dpInicio->dateTime();
    f.Fim = dpFim->dateTime();
    return f;
}

void TlstLivroCaixa::FiltrarLancamentos(const QString &chave)
{
    MostrarFimSomado();
    TDataSet *q = ZQMestre();
    if (!q) {
        return;
    }
    if (cbCaixa->count() > 0) {
        FChave = chave;
    }
    if (RegrasLivroCaixa::AplicarFiltro(*q, Filtro(chave))) {
        UlstLivroCaixa_Rotular(q);
        SetZQMestre(q);
    }
}

void TlstLivroCaixa::CalcularSaldos(const QString &chave)
{
    const RegrasLivroCaixa::TSaldos s = RegrasLivroCaixa::Saldos(Filtro(chave));
    edtSaldoAnterior->setText(s.Anterior.toBrazilian(2));
    edtCredDia->setText(s.Creditos.toBrazilian(2));
    edtDebDia->setText(s.Debitos.toBrazilian(2));
    edtSaldoAcumulado->setText(s.Geral.toBrazilian(2));
}

RegrasLivroCaixa::TConsulta TlstLivroCaixa::MontarSQLImpressao() const
{
    return RegrasLivroCaixa::SQLImpressao(Filtro(ChaveCaixa()));
}

void TlstLivroCaixa::filtrarECalcular()
{
    if (!m_mostrado) {
        return;
    }
    FiltrarLancamentos(ChaveCaixa());
    CalcularSaldos(ChaveCaixa());
}

void TlstLivroCaixa::cbCaixaChange()
{
    Guard("cbCaixaChange", [this] { filtrarECalcular(); });
}

void TlstLivroCaixa::btnFiltrarClick()
{
    Guard("btnFiltrarClick", [this] {
        m_mostrado = true;
        filtrarECalcular();
    });
}

int TlstLivroCaixa::executar(QDialog &dialogo)
{
    return ExecutarDialogo ? ExecutarDialogo(dialogo) : dialogo.exec();
}

bool TlstLivroCaixa::semOperador() const
{
    if (IdOperadorLogado.trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Não Existe nenhum Operador Cadastrado!"), windowTitle(), MsgFlags::Error);
        return true;
    }
    return false;
}

void TlstLivroCaixa::BtnAddClickLivro()
{
    if (semOperador()) {
        return;
    }
    bCalcular = true;
    BtnAddClick();
}

void TlstLivroCaixa::BtnEditClickLivro()
{
    if (semOperador()) {
        return;
    }
    bCalcular = true;
    BtnEditClick();
}

void TlstLivroCaixa::BtnDeleteClickLivro()
{
    Guard("BtnDeleteClick", [this] {
        if (semOperador()) {
            return;
        }
        TDataSet *q = ZQMestre();
        if (!q || !q->Active() || q->IsEmpty()) {
            return;
        }
        const QModelIndex atual = cxGrid1->currentIndex();
        if (atual.isValid() && atual.row() + 1 != q->RecNo()) {
            q->SetRecNo(atual.row() + 1);
        }
        if (!PodeAgir(BtnDelete)) {
            ShowMessageBox(QStringLiteral("Não é possivel Apagar registros"), QStringLiteral("Erro"), MsgFlags::Error);
            return;
        }
        const int caixa = q->FieldByName(QStringLiteral("idCaixa"))->AsInteger();
        TControleCaixa *controle = TControleCaixa::GetInstance(q->Connection());
        if (!controle->VerificarCaixa(caixa, -1, true)) {
            return;
        }
        if (ShowMessageBox(QStringLiteral("Deseja apagar o registro atual?"), QStringLiteral("Apagar registro"),
                           MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        // Another workstation may have closed the register while the question waited: the
        // register's row is locked and its session read again in the delete's own transaction.
        QString recusa;
        const TDataSet::TSnapshot antes = q->Snapshot();
        ExecutarGravacao(
            q->Connection(),
            [&] {
                recusa = controle->RecusaCaixaTravado(caixa);
                if (!recusa.isEmpty()) {
                    return false;
                }
                try {
                    q->Delete();
                    q->Refresh();
                } catch (const Exception &e) {
                    ShowMessageBox(e.message(), QStringLiteral("Apagar registro"), MsgFlags::Error);
                    return false;
                }
                return true;
            },
            [q, &antes] { q->Restore(antes); }, true);
        if (!recusa.isEmpty()) {
            TControleCaixa::MostrarRecusaCaixa(recusa);
        }
        CalcularSaldos(ChaveCaixa());
    });
}

void TlstLivroCaixa::BtnLocalizarClick()
{
    Guard("BtnLocalizarClick", [this] {
        TDataSet *q = ZQMestre();
        if (cbCaixa->count() == 0) {
            ShowMessageBox(QStringLiteral("Selecione um caixa"), windowTitle(), MsgFlags::Information);
            return;
        }
        if (!q || !q->Connection()) {
            return;
        }
        TlstAuxiliar busca(this, *q->Connection());
        busca.setWindowTitle(QStringLiteral("Busca"));
        const RegrasLivroCaixa::TConsulta c = RegrasLivroCaixa::SQLBusca(Filtro(FChave));
        busca.zrqAuxiliar->SetSQL(c.SQL);
        for (auto it = c.Parametros.cbegin(); it != c.Parametros.cend(); ++it) {
            busca.zrqAuxiliar->SetParam(it.key(), it.value());
        }
        const int r = ExecutarBusca ? ExecutarBusca(busca) : busca.exec();
        TDataSet *d = busca.zrqAuxiliar;
        if (r != QDialog::Accepted || !d->Active() || d->IsEmpty() || !q->Active()) {
            return;
        }
        const TField *escolhido = d->FindField(QStringLiteral("ID"));
        if (escolhido &&
            IrParaLinha(*q, q->FindField(QStringLiteral("idLivroCaixa")), escolhido->AsString(), cxGrid1)) {
            cxGrid1->setFocus(Qt::OtherFocusReason);
        }
    });
}

void TlstLivroCaixa::BtnPrintClickLivro()
{
    Guard("BtnPrintClick", [this] {
        if (cbCaixa->count() == 0) {
            ShowMessageBox(QStringLiteral("Selecione um caixa"), windowTitle(), MsgFlags::Information);
            return;
        }
        MostrarFimSomado();
        const RegrasLivroCaixa::TFiltro f = Filtro(ChaveCaixa());
        const RegrasLivroCaixa::TConsulta c = RegrasLivroCaixa::SQLImpressao(f);
        TrptMovimentacaoCaixa rpt(this);
        rpt.FSQLBase = c.SQL;
        rpt.FParametros = c.Parametros;
        rpt.QRCredito = edtCredDia->text();
        rpt.QRDebito = edtDebDia->text();
        rpt.QRSaldoAnterior = edtSaldoAnterior->text();
        rpt.QRTotal = edtSaldoAcumulado->text();
        rpt.qrlCaixa = cbCaixa->currentText() + QStringLiteral(" Forma: ") + cbFormaPgto->currentText();
        rpt.QRLabelFiltro = RegrasLivroCaixa::RotuloFiltro(f);
        rpt.BtnPrintClick();
    });
}

void TlstLivroCaixa::btnTransferenciaClick()
{
    Guard("btnTransferenciaClick", [this] {
        TfrmTransferencia dlg(this);
        executar(dlg);
        filtrarECalcular();
    });
}

void TlstLivroCaixa::edtBaixaEnter()
{
    Guard("edtBaixaKeyDown", [this] {
        const QString conta = edtBaixa->text().trimmed();
        if (conta.isEmpty()) {
            return;
        }
        TfrmBaixa dlg(this, DM1);
        if (!dlg.Carregar(conta)) {
            return;
        }
        // The write-off commits its own unit of work; the list and the balances are read again.
        if (executar(dlg) == QDialog::Accepted) {
            edtBaixa->clear();
            btnFiltrarClick();
        }
    });
}
