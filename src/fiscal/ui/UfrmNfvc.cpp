/*
 * Enters an NFVC item by item and saves it. Execute has to run before the form is used, since it
 * creates the object that holds the note and fills the combos. The text typed in edtLancamento
 * goes to edtLancamentoEnter, which runs a one-letter command or adds an item, and both ways of
 * adding meet in AdicionarItem. The note in bloMvimentcao is what gets checked and written, while
 * cdsItens mirrors its items for the grid, so the two must change together. BtnOkClick checks the
 * note, writes it in one unit of work and moves on to the next number.
 */
#include "fiscal/ui/UfrmNfvc.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UGancho.h"
#include "core/UMensagens.h"
#include "core/UUnidadeTrabalho.h"
#include "database/UDM1.h"
#include "devices/UControleCaixa.h"
#include "fiscal/RegrasNfvc.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoMovimentacao.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UBaseForm.h"
#include "stock/uEstoque.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString UfrmNfvc_Titulo = QStringLiteral("NFVC");

void UfrmNfvc_Info(const QString &texto)
{
    ShowMessageBox(texto, UfrmNfvc_Titulo, MsgFlags::Information);
}

void UfrmNfvc_Erro(const QString &texto)
{
    ShowMessageBox(texto, UfrmNfvc_Titulo, MsgFlags::Error);
}

// Any answer other than Yes counts as no.
bool UfrmNfvc_Pergunta(const QString &texto)
{
    return ShowMessageBox(texto, UfrmNfvc_Titulo, MsgFlags::Question) == MsgResult::Yes;
}

} // namespace

// Builds the widgets and connects them; the nature, AIDF and CFOP lists stay empty until Execute
// reads them from the database.
TfrmNfvc::TfrmNfvc(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(UfrmNfvc_Titulo);
    auto *v = new QVBoxLayout(this);
    auto *cab = new QGridLayout();
    const auto campo = [&](int coluna, const QString &rotulo, QWidget *w) {
        cab->addWidget(new QLabel(rotulo, this), 0, coluna);
        cab->addWidget(w, 1, coluna);
    };
    cbCancelado = new QComboBox(this);
    cbCancelado->setObjectName(QStringLiteral("cbCancelado"));
    cbCancelado->addItems({QStringLiteral("[N] Não"), QStringLiteral("[S] Sim")});
    campo(0, QStringLiteral("Cancelado"), cbCancelado);
    cbNatOp = new QComboBox(this);
    cbNatOp->setObjectName(QStringLiteral("cbNatOp"));
    campo(1, QStringLiteral("Natureza de Operação"), cbNatOp);
    cbAifd = new QComboBox(this);
    cbAifd->setObjectName(QStringLiteral("cbAifd"));
    campo(2, QStringLiteral("AIDF"), cbAifd);
    edtNumero = new QLineEdit(this);
    edtNumero->setObjectName(QStringLiteral("edtNumero"));
    // No validator is used here: eventFilter drops typed characters that are not digits.
    edtNumero->setValidator(nullptr);
    campo(3, QStringLiteral("Número"), edtNumero);
    dtpEmissao = new QDateEdit(this);
    dtpEmissao->setObjectName(QStringLiteral("dtpEmissao"));
    dtpEmissao->setCalendarPopup(true);
    campo(4, QStringLiteral("Emissão"), dtpEmissao);
    cbCfop = new QComboBox(this);
    cbCfop->setObjectName(QStringLiteral("cbCfop"));
    campo(5, QStringLiteral("CFOP"), cbCfop);
    v->addLayout(cab);
    edtLancamento = new QLineEdit(this);
    edtLancamento->setObjectName(QStringLiteral("edtLancamento"));
    // Both edits pass their keys through eventFilter before handling them.
    edtLancamento->installEventFilter(this);
    edtNumero->installEventFilter(this);
    v->addWidget(edtLancamento);
    auto *legenda =
        new QLabel(QStringLiteral("Código do Produto    Código do Produto X Quantidade    Enter: Adição manual    "
                                  "I: Para cancelar item    L: Limpar NFVC    F: Para Finalizar/lançar a NFVC"),
                   this);
    v->addWidget(legenda);
    cdsItens = new QStandardItemModel(0, 8, this);
    cdsItens->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("ID"), QStringLiteral("Nome"),
                                         QStringLiteral("Qtde."), QStringLiteral("Valor Un"), QStringLiteral("Total"),
                                         QStringLiteral("Index"), QStringLiteral("Cancelado")});
    DBGridEx1 = new QTableView(this);
    DBGridEx1->setObjectName(QStringLiteral("DBGridEx1"));
    DBGridEx1->setModel(cdsItens);
    DBGridEx1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEx1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns 6 and 7 hold data for the code, the value returned by AddItem and the cancelled
    // mark, so they are hidden from the user.
    DBGridEx1->setColumnHidden(6, true);
    DBGridEx1->setColumnHidden(7, true);
    DBGridEx1->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(DBGridEx1, 1);
    auto *rodape = new QHBoxLayout();
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    rodape->addWidget(btnLimpar);
    rodape->addStretch(1);
    rodape->addWidget(new QLabel(QStringLiteral("Total:"), this));
    lblTotal = new QLabel(QStringLiteral("0,00"), this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    rodape->addWidget(lblTotal);
    rodape->addStretch(1);
    BtnOk = new QPushButton(QStringLiteral("Salvar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // Push buttons in a QDialog are auto-default, so Enter in a field such as edtNumero would
    // otherwise click one of them.
    for (QPushButton *b : {btnLimpar, BtnOk, btnSair}) {
        b->setAutoDefault(false);
    }
    rodape->addWidget(BtnOk);
    rodape->addWidget(btnSair);
    v->addLayout(rodape);

    connect(cbNatOp, &QComboBox::currentIndexChanged, this,
            [this] { GuardHandler(this, "cbNatOpChange", [this] { cbNatOpChange(); }); });
    connect(cbAifd, &QComboBox::currentIndexChanged, this,
            [this] { GuardHandler(this, "cbAifdChange", [this] { cbAifdChange(); }); });
    // fNumero, not the text, is what gets saved. Text that does not convert to an int, such as an
    // empty field, leaves fNumero at its last valid value.
    connect(edtNumero, &QLineEdit::textChanged, this, [this](const QString &t) {
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok) {
            fNumero = n;
        }
    });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmNfvc::~TfrmNfvc() = default;

// Each call starts with a new note object and freshly read lists. LimparNfvc comes last because it
// selects rows in the combos filled here and clears the new note.
void TfrmNfvc::Execute()
{
    bloMvimentcao = std::make_unique<uBloMovimentacao::TMovimentacaoBlo>(fConector);
    // Clearing and filling the combos would fire their change handlers on half-built lists.
    // LimparNfvc calls both handlers directly, so they still run while these blockers hold.
    const QSignalBlocker a(cbNatOp);
    const QSignalBlocker b(cbAifd);
    cbNatOp->clear();
    cbNatOp->addItems(ListFromQuery(fConector->Db(),
                                    QStringLiteral("SELECT * FROM nat_op WHERE tipo = 'S' ORDER BY descricao"),
                                    QStringLiteral("idNatOp"), false, QString(), QStringLiteral("descricao")));
    TAidfsBlo aidfs(fConector);
    fAidfs = aidfs.GetAidfsNfvcToStrings();
    cbAifd->clear();
    cbAifd->addItems(fAidfs.Strings);
    LimparNfvc();
    edtLancamento->setFocus();
}

// Combo row i stands for Objects(i), because the combo was filled from fAidfs.Strings in the same
// order; sorting or filtering the combo would break this. Returns null when no row is selected.
const TAidfDto *TfrmNfvc::AidfAtual() const
{
    const int i = cbAifd->currentIndex();
    return i >= 0 && i < fAidfs.Count() ? fAidfs.Objects(i) : nullptr;
}

// Puts the form back to its starting state without asking; btnLimparClick asks first. The order
// counts: the saved nature is selected before cbNatOpChange loads its CFOPs, and the saved AIDF
// before cbAifdChange shows its next number.
void TfrmNfvc::LimparNfvc()
{
    bloMvimentcao->Clear();
    cdsItens->setRowCount(0);
    cbCancelado->setCurrentIndex(0);
    {
        // setCurrentIndex emits nothing when the index stays the same, so the handler is called by
        // hand below. Blocking the signal keeps it from running twice when the index does change.
        const QSignalBlocker a(cbNatOp);
        const QString salvo = GetConfig(QStringLiteral("NFVC"), QStringLiteral("idNatOp"), 0, *fConector).toString();
        // IndexOfBracketCode searches a string list, so the combo's texts are gathered first. An
        // empty combo gets -1, which cbNatOpChange takes as no nature.
        cbNatOp->setCurrentIndex(cbNatOp->count() ? IndexOfBracketCode(
                                                        [this] {
                                                            QStringList l;
                                                            for (int i = 0; i < cbNatOp->count(); ++i) {
                                                                l << cbNatOp->itemText(i);
                                                            }
                                                            return l;
                                                        }(),
                                                        salvo, 0, false)
                                                  : -1);
    }
    cbNatOpChange();
    {
        const QSignalBlocker b(cbAifd);
        const QString salvo = GetConfig(QStringLiteral("NFVC"), QStringLiteral("idAidf"), 0, *fConector).toString();
        cbAifd->setCurrentIndex(cbAifd->count() ? IndexOfBracketCode(fAidfs.Strings, salvo, 0, false) : -1);
    }
    cbAifdChange();
    dtpEmissao->setDate(QDate::currentDate());
    lblTotal->setText(QStringLiteral("0,00"));
}

// Reloads the CFOPs of the chosen nature, limited to codes starting with 5, the exits within the
// state. Entries are written like "[5102]  description", and BracketCode later takes the code back
// out of that text, so the brackets must stay.
void TfrmNfvc::cbNatOpChange()
{
    const QSignalBlocker b(cbCfop);
    cbCfop->clear();
    // Without any exit nature there is nothing to filter by: the list stays empty.
    if (cbNatOp->currentIndex() < 0) {
        return;
    }
    const qint64 idNatOp = BracketCode(cbNatOp->currentText()).toLongLong();
    QSqlQuery q(fConector->Db());
    q.prepare(QStringLiteral("SELECT codCFOP, descricao FROM cfops WHERE SUBSTRING(codCFOP, 1, 1) IN ('5') AND "
                             "idNatOp = :idNatOp ORDER BY codCFOP"));
    q.bindValue(QStringLiteral(":idNatOp"), idNatOp);
    // The combo was cleared before the query, so a failure leaves it empty instead of showing the
    // CFOPs of another nature.
    if (!q.exec()) {
        throw Exception(QStringLiteral("Erro ao ler os CFOPs."));
    }
    QStringList itens;
    while (q.next()) {
        itens << QStringLiteral("[%1]  %2").arg(q.value(0).toString(), q.value(1).toString());
    }
    cbCfop->addItems(itens);
    const QString salvo =
        GetConfig(QStringLiteral("NFVC"), QStringLiteral("codCfop"), QString(), *fConector).toString();
    cbCfop->setCurrentIndex(itens.isEmpty() ? -1 : IndexOfBracketCode(itens, salvo, 0, false));
}

// Asks the database for the last number at each change, as fAidfs is loaded just once per Execute.
// Without an AIDF the query looks for id 0. When no row comes back or the query fails, ultimo
// stays 0 and number 1 is offered.
void TfrmNfvc::cbAifdChange()
{
    const TAidfDto *a = AidfAtual();
    QSqlQuery q(fConector->Db());
    q.prepare(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = :idAidf"));
    q.bindValue(QStringLiteral(":idAidf"), a ? a->IdAidf : 0);
    int ultimo = 0;
    if (q.exec() && q.next()) {
        ultimo = q.value(0).toInt();
    }
    ExibirProximoNumero(ultimo);
}

// With ultimo 41 the field shows 42. Setting the text also fires textChanged, which stores the
// same value in fNumero again.
void TfrmNfvc::ExibirProximoNumero(int ultimo)
{
    fNumero = ultimo + 1;
    edtNumero->setText(QString::number(fNumero));
}

// Reads the total as it stands in the note, so whoever changes an item must have it recalculated
// first, as CancelarItem does.
void TfrmNfvc::ExibirTotal()
{
    lblTotal->setText(bloMvimentcao->Registro()->TotalLiquido.toBrazilian(2));
}

// Sees the keys of the two edits before they do; returning true drops the key, and falling through
// to QDialog lets it pass.
bool TfrmNfvc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Backspace, Delete, Tab and Escape carry a control character as their text, so the
        // character checks below would drop them. They are let through by key code instead.
        const bool controle = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Left ||
                              k->key() == Qt::Key_Right || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Escape;
        if (watched == edtLancamento) {
            // Enter ends here, so the dialog does not handle it as well.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                GuardHandler(this, "edtLancamentoKeyDown", [this] { edtLancamentoEnter(); });
                return true;
            }
            const QString t = k->text().toUpper();
            if (!controle && !t.isEmpty() && !QStringLiteral("*,0123456789FIL").contains(t)) {
                return true;
            }
            // A typed "f" is inserted as "F" and the original key dropped, or both would land in
            // the field. Digits are the same in upper case and go on to the edit as usual.
            if (!t.isEmpty() && t != k->text()) {
                edtLancamento->insert(t);
                return true;
            }
        } else if (watched == edtNumero) {
            const QString t = k->text();
            if (!controle && !t.isEmpty() && !t.at(0).isDigit()) {
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape would make QDialog reject at once; going through btnSairClick keeps the question about
// unsaved items.
void TfrmNfvc::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnSairClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The field is emptied before anything runs, so it is ready for the next entry even if the command
// throws. A letter is a command only when it is the whole text; an empty field opens the manual
// entry, and anything else is read as a product code.
void TfrmNfvc::edtLancamentoEnter()
{
    const QString texto = edtLancamento->text().trimmed().toUpper();
    edtLancamento->clear();
    if (texto == QLatin1String("F")) {
        BtnOkClick();
    } else if (texto == QLatin1String("I")) {
        CancelarItem();
    } else if (texto == QLatin1String("L")) {
        btnLimparClick();
    } else if (texto.isEmpty()) {
        AdicionarManual();
    } else {
        LancarCodigo(texto);
    }
}

void TfrmNfvc::LancarCodigo(const QString &texto)
{
    const RegrasNfvc::TEntrada e = RegrasNfvc::LerEntrada(texto);
    // The stock object is a shared instance, so the kind of sale is set just before the lookup
    // that depends on it.
    TEstoque &estoque = TEstoque::GetInstance(this, *fConector);
    estoque.SetTipoVenda(tvNFe);
    std::unique_ptr<TProdutoDto> p = estoque.GetSaida(QString::number(e.Codigo));
    // An unknown code ends quietly, with nothing added to the note or the grid.
    if (!p || p->ID == 0) {
        return;
    }
    p->Quantidade = e.Qtde;
    TPrecoDto *preco = p->GetValorVenda(e.Qtde);
    auto item = std::make_unique<TItemMovimentacaoDto>();
    item->IdProduto = p->ID;
    item->Nome = p->nome;
    item->Un = p->un;
    item->Qtde = e.Qtde;
    // Without a price the unit value is zero, which AdicionarItem refuses with an exception.
    item->ValUn = preco ? preco->Valor() : Currency();
    item->IdEstoque = int(p->IdEstoque);
    AdicionarItem(std::move(item));
    ExibirTotal();
}

// Adds an item whose data comes from the EntradaManual hook, which fills p and returns false to
// give up. The cash register is checked first, so the user does not fill in an entry that could
// not be used. Nothing reaches the note until all checks have passed.
void TfrmNfvc::AdicionarManual()
{
    if (!TControleCaixa::GetInstance(fConector)->VerificarCaixa(IdCaixaAtual, IdOperadorLogado.toInt(), true)) {
        return;
    }
    if (!EntradaManual) {
        AvisarGanchoAusente(QStringLiteral("TfrmNfvc::EntradaManual"), UfrmNfvc_Titulo);
        return;
    }
    TItemManualNfvc p;
    if (!EntradaManual(this, *fConector, p)) {
        return;
    }
    // Negative stock is blocked by default; the setting can turn the check off.
    const bool bloquear =
        GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("BloquearEstoqueNegativo"), true, *DM1->ZConnection)
            .toBool();
    if (bloquear) {
        // Where Manufatura is not "P", the product's own stock counts: 2 in stock refuses 3 but
        // allows 2. For "P" the materials of its composition are checked for the wanted quantity
        // instead.
        if (p.Manufatura != QLatin1String("P")) {
            if (p.Estoque < p.Qtde) {
                UfrmNfvc_Erro(QStringLiteral("Só existem ") + p.Estoque.toFixed(3) +
                              QStringLiteral(" unidades disponíveis."));
                return;
            }
        } else if (!VerificarEstoqueComposicao(QString::number(p.IdProduto), p.Qtde, fConector)) {
            UfrmNfvc_Erro(QStringLiteral("A quantidade de composto excede o estoque de materia prima."));
            return;
        }
    }
    auto item = std::make_unique<TItemMovimentacaoDto>();
    item->IdProduto = p.IdProduto;
    item->Nome = p.Nome;
    item->Un = p.Un;
    item->Qtde = p.Qtde;
    item->ValUn = p.ValUn;
    item->CstIcms = p.CstIcms;
    item->ValOutrasDespesas = p.Acrescimo;
    item->ValDesconto = p.Desconto;
    item->IdEstoque = int(p.IdEstoque);
    AdicionarItem(std::move(item));
    ExibirTotal();
}

// The one place where items enter both the note and the grid. A unit value or quantity of zero or
// less throws EParamError before anything is changed; the GuardHandler around the Enter key
// receives it.
void TfrmNfvc::AdicionarItem(std::unique_ptr<TItemMovimentacaoDto> item)
{
    if (item->ValUn <= Currency()) {
        throw EParamError(QStringLiteral("O valor unitário do produto %1 - %2 deve ser maior que zero.")
                              .arg(item->IdProduto)
                              .arg(item->Nome));
    }
    if (item->Qtde <= Currency()) {
        throw EParamError(QStringLiteral("O quantidade do produto %1 - %2 deve ser maior que zero.")
                              .arg(item->IdProduto)
                              .arg(item->Nome));
    }
    item->IdItem = RegrasNfvc::ProximoItem(*bloMvimentcao->Registro());
    // The item takes the CFOP selected at this moment, or an empty one when none is selected.
    item->CodCfop = cbCfop->currentIndex() >= 0 ? BracketCode(cbCfop->currentText()) : QString();
    // The unique_ptr still owns the item during this call, so a refusal frees it on return. Only
    // after success does release() give it up, as the note then holds the pointer.
    const TReturnInteger r = bloMvimentcao->AddItem(item.get());
    if (r.HasError) {
        UfrmNfvc_Erro(r.Mensage);
        return;
    }
    TItemMovimentacaoDto *i = item.release();
    // The cells follow the order of the header labels set in the constructor. Item 7 is written as
    // "007", the text CancelarItem searches for, so both must pad alike.
    QList<QStandardItem *> linha{new QStandardItem(QString::number(i->IdItem).rightJustified(3, QLatin1Char('0'))),
                                 new QStandardItem(QString::number(i->IdProduto)),
                                 new QStandardItem(i->Nome.left(50)),
                                 new QStandardItem(i->Qtde.toBrazilian(3)),
                                 new QStandardItem(i->ValUn.toBrazilian(2)),
                                 new QStandardItem(i->GetTotal().toBrazilian(2)),
                                 new QStandardItem(QString::number(r.Value)),
                                 new QStandardItem(QStringLiteral("N"))};
    cdsItens->appendRow(linha);
}

// Cancelling does not remove the item: it keeps its number, its row is struck out, and both the
// row and the note are marked "S".
void TfrmNfvc::CancelarItem()
{
    if (bloMvimentcao->Registro()->Itens.Count() == 0) {
        return;
    }
    int numero = 0;
    // Asks until it gets a whole number above zero: "abc" or "0" brings the question back, and an
    // empty answer gives up.
    for (;;) {
        const QString resposta =
            InputBox(QStringLiteral("Cancelar Item"), QStringLiteral("Digite o numero do Item"), QString()).trimmed();
        if (resposta.isEmpty()) {
            return;
        }
        bool ok = false;
        numero = resposta.toInt(&ok);
        if (ok && numero > 0) {
            break;
        }
    }
    // Padded as in AdicionarItem, so that 7 finds the row "007".
    const QString texto = QString::number(numero).rightJustified(3, QLatin1Char('0'));
    for (int r = 0; r < cdsItens->rowCount(); ++r) {
        if (cdsItens->item(r, 0)->text() == texto) {
            cdsItens->item(r, 7)->setText(QStringLiteral("S"));
            for (int c = 0; c < cdsItens->columnCount(); ++c) {
                QFont f = cdsItens->item(r, c)->font();
                f.setStrikeOut(true);
                cdsItens->item(r, c)->setFont(f);
            }
            // The note must be marked before CalcularTotais, and the totals recalculated before
            // ExibirTotal shows them.
            if (TItemMovimentacaoDto *i = bloMvimentcao->Registro()->Itens.Find(numero)) {
                i->Cancelado = QStringLiteral("S");
            }
            bloMvimentcao->CalcularTotais();
            ExibirTotal();
            return;
        }
    }
    UfrmNfvc_Erro(QStringLiteral("O item ") + texto + QStringLiteral(" não foi encontrado"));
}

// Saves in three stages: the form's values are gathered in n, Conferir judges them, and Gravar
// writes inside a unit of work. Any refusal leaves the items on the form, so the user can correct
// the note and try again.
void TfrmNfvc::BtnOkClick()
{
    GuardHandler(this, "BtnOkClick", [this] {
        RegrasNfvc::TNfvc n;
        // A missing choice is passed on as 0, null or an empty code, leaving Conferir to judge it.
        n.IdNatOp = cbNatOp->currentIndex() >= 0 ? BracketCode(cbNatOp->currentText()).toInt() : 0;
        n.Aidf = AidfAtual();
        n.CodCfop = cbCfop->currentIndex() >= 0 ? BracketCode(cbCfop->currentText()) : QString();
        n.Numero = fNumero;
        n.Emissao = dtpEmissao->date();
        n.Hora = QTime::currentTime();
        n.Cancelada = cbCancelado->currentIndex() == 1;
        // Turns the field named by a result into its widget; any field not listed puts the focus
        // on the entry line.
        const auto focar = [this](RegrasNfvc::TCampo c) {
            using C = RegrasNfvc::TCampo;
            QWidget *w = c == C::Natureza  ? static_cast<QWidget *>(cbNatOp)
                         : c == C::Aidf    ? static_cast<QWidget *>(cbAifd)
                         : c == C::Cfop    ? static_cast<QWidget *>(cbCfop)
                         : c == C::Emissao ? static_cast<QWidget *>(dtpEmissao)
                         : c == C::Numero  ? static_cast<QWidget *>(edtNumero)
                                           : static_cast<QWidget *>(edtLancamento);
            w->setFocus();
        };
        // An empty message means the check passed.
        const RegrasNfvc::TResultado c = RegrasNfvc::Conferir(*bloMvimentcao, n, QDate::currentDate());
        if (!c.Mensagem.isEmpty()) {
            UfrmNfvc_Info(c.Mensagem);
            focar(c.Campo);
            return;
        }
        RegrasNfvc::TResultado r;
        {
            // The inner block ends the unit before any error message is shown or the form is
            // cleared. Gravar receives the question as a callback, so the user is asked while the
            // unit is open.
            TUnidadeTrabalho unidade(*fConector, this);
            try {
                r = RegrasNfvc::Gravar(*fConector, *bloMvimentcao, n,
                                       [] { return UfrmNfvc_Pergunta(QStringLiteral("Deseja emitir a NFVC?")); });
            } catch (const std::exception &) {
                unidade.Desfazer();
                throw;
            }
            // A refused save is undone just like one that throws, so nothing of it is kept.
            if (!r.Gravado) {
                unidade.Desfazer();
            } else {
                // The choices of this save go with it, for the next form.
                SetConfig(QStringLiteral("NFVC"), QStringLiteral("idNatOp"), n.IdNatOp, false, *fConector);
                // n.Aidf is read without a null test, so a note without an AIDF must have been
                // refused before this point.
                SetConfig(QStringLiteral("NFVC"), QStringLiteral("idAidf"), n.Aidf->IdAidf, false, *fConector);
                SetConfig(QStringLiteral("NFVC"), QStringLiteral("codCfop"), n.CodCfop.toInt(), false, *fConector);
                unidade.Confirmar();
            }
        }
        // An unsaved result without a message ends quietly; with one, the focus moves to the field
        // it names.
        if (!r.Gravado) {
            if (!r.Mensagem.isEmpty()) {
                UfrmNfvc_Erro(r.Mensagem);
                focar(r.Campo);
            }
            return;
        }
        // After saving 41 the form offers 42 at once. This comes before the clearing because
        // btnLimparClick asks first: on No, LimparNfvc does not run and the number would otherwise
        // stay at the one just used.
        ExibirProximoNumero(fNumero);
        btnLimparClick();
    });
}

void TfrmNfvc::btnLimparClick()
{
    GuardHandler(this, "btnLimparClick", [this] {
        if (UfrmNfvc_Pergunta(QStringLiteral("Deseja limpar as informações atuais?"))) {
            LimparNfvc();
        }
    });
}

// bloMvimentcao is tested first because it is created only in Execute. An empty note closes
// without a question; cancelled items still count, as CancelarItem leaves them in the list.
void TfrmNfvc::btnSairClick()
{
    if (bloMvimentcao && bloMvimentcao->Registro()->Itens.Count() > 0 &&
        !UfrmNfvc_Pergunta(QStringLiteral("Deseja sair sem lançar a NFVC?"))) {
        return;
    }
    reject();
}
