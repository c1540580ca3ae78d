/*
 * Transfers products from one stock location to another. The window keeps the lines in
 * cdsTransferencia, in memory, and the item form works on a copy of one line that it returns
 * through GravarItem. Saving checks the origin, then writes an exit and an entry movement from the
 * same lines inside one transaction, joined by one UUID. Preparar has to run once fIdEstoque is
 * set, because it fills the combos and fixes the origin. The receipt is printed from the same list
 * after the commit and before the window closes.
 */
#include "stock/ui/UfrmTransferenciaEstoque.h"

#include "core/CodedItems.h"
#include "core/UCatalogoConfig.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDBUtils.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "devices/UMiniImpressora.h"
#include "registries/uDtoPreco.h"
#include "registries/uDtoProduto.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"
#include "stock/uEstoque.h"
#include "stock/ui/UModeloItensEstoque.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Throws when there is no connection, so callers get a reference they can use without a test.
TConexao &UfrmTransferenciaEstoque_Conexao()
{
    TConexao *c = ConexaoCompartilhada();
    if (!c) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    return *c;
}

// The key in front of a combo's chosen entry; 0 when nothing is chosen.
qint32 UfrmTransferenciaEstoque_Chave(const QComboBox *cb)
{
    if (cb->currentIndex() < 0) {
        return 0;
    }
    // An entry such as "[3] Loja" yields 3. Text without a number becomes 0 through toInt, and a
    // negative is brought to 0 as well, so callers just test for a value above 0.
    const int chave = CodeFromBracketText(cb->currentText()).toInt();
    return chave > 0 ? chave : 0;
}

// Lists active locations. Preparar loads one result into both combos, which is what lets
// BtnGravarClick compare their indexes.
QStringList UfrmTransferenciaEstoque_Locais()
{
    return CodeListFromQuery(
        UfrmTransferenciaEstoque_Conexao(),
        QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' ORDER BY idEstoque"),
        QStringLiteral("descricao"), QString(), QStringLiteral("idEstoque"));
}

// Exit natures have tipo S and entry natures tipo E. They are sorted by description, so the first
// one, which Preparar selects, is the first in that order and not the lowest id.
QStringList UfrmTransferenciaEstoque_Naturezas(bool saida)
{
    return CodeListFromQuery(
        UfrmTransferenciaEstoque_Conexao(),
        saida ? QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'S' ORDER BY descricao")
              : QStringLiteral("SELECT idNatOp, descricao FROM nat_op WHERE tipo = 'E' ORDER BY descricao"),
        QStringLiteral("descricao"), QString(), QStringLiteral("idNatOp"));
}

QComboBox *UfrmTransferenciaEstoque_Combo(QWidget *pai, const char *nome)
{
    auto *cb = new QComboBox(pai);
    cb->setObjectName(QLatin1String(nome));
    return cb;
}

} // namespace

// ---- the transfer window ----

TfrmTransferenciaEstoque::TfrmTransferenciaEstoque()
{
    setWindowTitle(QStringLiteral("Transferência de Estoque"));
    auto *conteudo = new QWidget(this);
    auto *v = new QVBoxLayout(conteudo);
    v->setContentsMargins(0, 0, 0, 0);
    auto *locais = new QWidget(conteudo);
    auto *g = new QGridLayout(locais);
    cbEstoqueOrigem = UfrmTransferenciaEstoque_Combo(locais, "cbEstoqueOrigem");
    cbNatOrigem = UfrmTransferenciaEstoque_Combo(locais, "cbNatOrigem");
    cbEstoqueDestino = UfrmTransferenciaEstoque_Combo(locais, "cbEstoqueDestino");
    cbNatDestino = UfrmTransferenciaEstoque_Combo(locais, "cbNatDestino");
    g->addWidget(new QLabel(QStringLiteral("Estoque de Origem"), locais), 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Estoque de Destino"), locais), 0, 2, 1, 2);
    g->addWidget(cbEstoqueOrigem, 1, 0);
    g->addWidget(cbNatOrigem, 1, 1);
    g->addWidget(cbEstoqueDestino, 1, 2);
    g->addWidget(cbNatDestino, 1, 3);
    v->addWidget(locais);

    const auto direita = Qt::AlignRight | Qt::AlignVCenter;
    auto dinheiro = [](const Currency &c) { return QVariant(c.toBrazilian(2)); };
    // The model keeps no rows of its own: the callbacks read cdsTransferencia whenever a cell is
    // drawn, so each change to the list must be followed by Recarregar. The transferred quantity
    // is held in estoqueDestino, which is not the balance at the destination.
    m_modelo = new TModeloItensEstoque(
        [this] { return int(cdsTransferencia.size()); },
        {
            {QStringLiteral("Cód. Produto"), [this](int i) { return QVariant(cdsTransferencia.at(i).idProduto); },
             direita},
            {QStringLiteral("Produto"), [this](int i) { return QVariant(cdsTransferencia.at(i).nome); }},
            {QStringLiteral("UN"), [this](int i) { return QVariant(cdsTransferencia.at(i).un); }},
            {QStringLiteral("Val. Compra"),
             [this, dinheiro](int i) { return dinheiro(cdsTransferencia.at(i).valCompra); }, direita},
            {QStringLiteral("Estoq. Origem"),
             [this](int i) { return QVariant(cdsTransferencia.at(i).estoqueOrigem.toFixed(3, QLatin1Char(','))); },
             direita},
            {QStringLiteral("Qtd. Tranf."),
             [this](int i) { return QVariant(cdsTransferencia.at(i).estoqueDestino.toFixed(3, QLatin1Char(','))); },
             direita},
        },
        this);
    cxGrid1 = new QTableView(conteudo);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_modelo);
    PrepararGrade(cxGrid1);
    v->addWidget(cxGrid1, 1);

    // Puts the content and the button bar in place; the buttons adjusted and connected below
    // belong to that bar.
    MontarTela(conteudo, TBarra::MestreDetalhe);
    BtnPrint->hide();
    BtnLocalizar->hide();
    BtnDelete->setText(QStringLiteral("Remover"));
    BtnDelete->setToolTip(QStringLiteral("Remover um item"));
    BtnOk->setText(QStringLiteral("Gravar"));
    BtnOk->setToolTip(QStringLiteral("Gravar a transferência"));
    BtnCancel->setToolTip(QStringLiteral("Cancelar"));
    connect(BtnAdd, &QPushButton::clicked, this, &TfrmTransferenciaEstoque::BtnAddClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TfrmTransferenciaEstoque::BtnEditClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmTransferenciaEstoque::BtnRemoverClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfrmTransferenciaEstoque::BtnGravarClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmTransferenciaEstoque::BtnCancelClick);
}

// Starts an empty transfer out of fIdEstoque. The caller sets that field first, since the origin
// is looked up from it here.
void TfrmTransferenciaEstoque::Preparar()
{
    Guard("Preparar", [this] {
        cdsTransferencia.clear();
        m_modelo->Recarregar();
        const QStringList locais = UfrmTransferenciaEstoque_Locais();
        cbEstoqueOrigem->clear();
        cbEstoqueOrigem->addItems(locais);
        cbEstoqueOrigem->setCurrentIndex(IndexOfBracketCode(locais, QString::number(fIdEstoque), -1, false));
        // Locked because the lines carry balances read at this origin; another one would make them
        // wrong.
        cbEstoqueOrigem->setEnabled(false);
        cbNatOrigem->clear();
        cbNatOrigem->addItems(UfrmTransferenciaEstoque_Naturezas(true));
        // With no nature registered nothing is selected, and Gerar then leaves the nature out of
        // the movement.
        cbNatOrigem->setCurrentIndex(cbNatOrigem->count() > 0 ? 0 : -1);
        cbEstoqueDestino->clear();
        cbEstoqueDestino->addItems(locais);
        // No destination is suggested, so the operator has to choose. If none is chosen, Gerar
        // throws while writing the entry, and the exit is undone with it.
        cbEstoqueDestino->setCurrentIndex(-1);
        cbNatDestino->clear();
        cbNatDestino->addItems(UfrmTransferenciaEstoque_Naturezas(false));
        cbNatDestino->setCurrentIndex(cbNatDestino->count() > 0 ? 0 : -1);
    });
}

// Without a current row the first line is taken, and a row past the end becomes the last line. An
// empty list gives -1 (n is 0, so n - 1), which is why the callers test for an empty list first.
int TfrmTransferenciaEstoque::LinhaAtual() const
{
    const QModelIndex i = cxGrid1->currentIndex();
    const int n = int(cdsTransferencia.size());
    const int linha = i.isValid() ? i.row() : 0;
    return linha < n ? linha : n - 1;
}

// An index inside the list replaces that line; anything else, such as the -1 of a new item,
// appends. With three lines, -1 adds the item at index 3. Products are not compared, so the same
// one can stand on two lines.
void TfrmTransferenciaEstoque::GravarItem(int linha, const TItemTransferencia &item)
{
    if (linha >= 0 && linha < cdsTransferencia.size()) {
        cdsTransferencia[linha] = item;
    } else {
        cdsTransferencia.append(item);
        linha = int(cdsTransferencia.size()) - 1;
    }
    // The model has to be reloaded before the row is selected, or the index of a line just added
    // would not exist yet.
    m_modelo->Recarregar();
    cxGrid1->setCurrentIndex(m_modelo->index(linha, 0));
}

// Opens the item form for a line, or for a new item with -1. The origin is handed over before
// Iniciar, because the product search in the form uses it.
void TfrmTransferenciaEstoque::AbrirFicha(int linha)
{
    MDI.CriaForm<TfchTransferenciaEstoque>();
    if (auto *f = MDI.FormCriado<TfchTransferenciaEstoque>()) {
        f->fidEstoque = UfrmTransferenciaEstoque_Chave(cbEstoqueOrigem);
        f->Iniciar(this, linha);
        TrazerParaFrente(f);
    }
}

void TfrmTransferenciaEstoque::BtnAddClick()
{
    Guard("BtnAddClick", [this] { AbrirFicha(-1); });
}

// Does nothing on an empty list, for which LinhaAtual has no line to give.
void TfrmTransferenciaEstoque::BtnEditClick()
{
    Guard("BtnEditClick", [this] {
        if (!cdsTransferencia.isEmpty()) {
            AbrirFicha(LinhaAtual());
        }
    });
}

// Keeps the selection near the removed line: taking out row 2 of three leaves two lines, and
// min(2, 1) selects row 1, the last. When the list becomes empty nothing is selected.
void TfrmTransferenciaEstoque::BtnRemoverClick()
{
    Guard("BtnRemoverClick", [this] {
        if (cdsTransferencia.isEmpty()) {
            return;
        }
        const int linha = LinhaAtual();
        cdsTransferencia.removeAt(linha);
        m_modelo->Recarregar();
        if (!cdsTransferencia.isEmpty()) {
            cxGrid1->setCurrentIndex(m_modelo->index(qMin(linha, int(cdsTransferencia.size()) - 1), 0));
        }
    });
}

void TfrmTransferenciaEstoque::BtnCancelClick()
{
    Guard("BtnCancelClick", [this] { Fechar(); });
}

// Relogio, when set, replaces the system clock. The movements and the receipt both take their time
// from here.
QDateTime TfrmTransferenciaEstoque::Agora() const
{
    return Relogio ? Relogio() : QDateTime::currentDateTime();
}

// Builds and writes one side of the transfer. The items and quantities are the same for both
// sides; modo decides which location and nature are used. It opens no transaction itself and
// relies on the one in BtnGravarClick.
void TfrmTransferenciaEstoque::Gerar(TModoMov modo)
{
    TConexao &conexao = UfrmTransferenciaEstoque_Conexao();
    if (!DM1) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    const bool saida = modo == mmSaida;
    const qint32 idEstoque = UfrmTransferenciaEstoque_Chave(saida ? cbEstoqueOrigem : cbEstoqueDestino);
    if (idEstoque <= 0) {
        throw Exception(saida ? QStringLiteral("O Estoque de Origem não foi informado.")
                              : QStringLiteral("O Estoque de Destino não foi informado."));
    }
    // The exit runs first and creates the UUID; the entry finds it set and carries the same one,
    // which links the two movements.
    if (fUUID.isEmpty()) {
        fUUID = GetUUID(conexao);
    }
    TMovimentoEstoque mov;
    mov.TpNota = QString::fromLatin1(TpNotaTransferencia);
    mov.Modo = modo;
    // The nature is optional: without a choice IdNatOp stays unset and the movement is still
    // written.
    if (const qint32 nat = UfrmTransferenciaEstoque_Chave(saida ? cbNatOrigem : cbNatDestino); nat > 0) {
        mov.IdNatOp = nat;
    }
    mov.UuId = fUUID;
    // Joins the operator's id and name, as in "7-Nome".
    mov.InfCpl = IdOperadorLogado + QLatin1Char('-') + NomeOperadorLogado;
    if (!IdOperadorLogado.isEmpty()) {
        mov.IdOperador = IdOperadorLogado.toInt();
    }
    for (const TItemTransferencia &item : cdsTransferencia) {
        mov.Itens.append({item.idProduto, item.estoqueDestino, item.valCompra, idEstoque, QString()});
    }
    GravarMovimentoEstoque(*DM1, mov, Agora());
}

// Puts the name of the step in front of the error text, so the message tells which of the two
// movements failed.
void TfrmTransferenciaEstoque::GerarSaida()
{
    try {
        Gerar(mmSaida);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("frmTransferência.GerarSaida") + e.message());
    }
}

// Runs after GerarSaida in the same transaction; an error here leaves neither movement written.
void TfrmTransferenciaEstoque::GerarEntrada()
{
    try {
        Gerar(mmEntrada);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("frmTransferência.GerarEntrada") + e.message());
    }
}

// Returns the text of a refusal, or an empty string when the transfer may go on. It runs inside
// the transaction and before either movement, so the stock rows it locks stay held until the
// commit.
QString TfrmTransferenciaEstoque::ConferirOrigem()
{
    TConexao &conexao = UfrmTransferenciaEstoque_Conexao();
    QList<TSaidaTransferencia> linhas;
    QList<qint64> produtos;
    for (const TItemTransferencia &item : cdsTransferencia) {
        linhas.append({item.idProduto, item.nome, item.estoqueDestino});
        produtos << item.idProduto;
    }
    // With the block on negative stock switched off no balance is compared.
    if (!CfgBool(conexao, Cfg::InfoGeral_BloquearEstoqueNegativo)) {
        // Nothing to compare, but both movements still take the stock rows in one order.
        TravarEstoqueProdutos(conexao, produtos);
        return QString();
    }
    return ConferirSaidaTransferencia(conexao, linhas, UfrmTransferenciaEstoque_Chave(cbEstoqueOrigem),
                                      MultiplosEstoques);
}

void TfrmTransferenciaEstoque::BtnGravarClick()
{
    Guard("BtnOkClick", [this] {
        if (cdsTransferencia.isEmpty()) {
            return;
        }
        // Both combos were filled from one list, so equal indexes mean the same location. The test
        // also stops the case where neither has a selection.
        if (cbEstoqueOrigem->currentIndex() == cbEstoqueDestino->currentIndex()) {
            ShowMessageBox(QStringLiteral("O Estoque de Destino não pode ser igual ao de Origem!"), windowTitle(),
                           MsgFlags::Error);
            return;
        }
        // Asked first, printed once both movements are committed: a transfer that fails has no receipt.
        const bool imprimir = ShowMessageBox(QStringLiteral("Deseja Imprimir o Comprovante?"), windowTitle(),
                                             MsgFlags::Question) == MsgResult::Yes;
        // Carries the reason out of the transaction step, which can itself report just true or
        // false. A refusal leaves a text here to be shown below; otherwise it stays empty.
        QString recusa;
        const bool gravado = ExecutarGravacao(
            &UfrmTransferenciaEstoque_Conexao(),
            [this, &recusa] {
                // Returning false before anything is written ends the operation without the
                // movements.
                recusa = ConferirOrigem();
                if (!recusa.isEmpty()) {
                    return false;
                }
                GerarSaida();
                GerarEntrada();
                return true;
            },
            [] {});
        if (!gravado) {
            if (!recusa.isEmpty()) {
                ShowMessageBox(recusa, windowTitle(), MsgFlags::Error);
            }
            return;
        }
        // Must come before Fechar, since the receipt reads the lines and combos of this window.
        if (imprimir) {
            ImprimirComprovante();
        }
        Fechar();
    });
}

// The transfer is already committed at this point, so a printing error ends in a message instead
// of going up to the caller, which then closes the window.
void TfrmTransferenciaEstoque::ImprimirComprovante()
{
    // With no printer configured the method leaves quietly, even if the operator asked for the
    // receipt.
    if (TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma)) {
        return;
    }
    try {
        std::unique_ptr<AMiniImpressora> impressora = TMiniImpressoraFactory::GetAMiniImpressora();
        if (!impressora) {
            return;
        }
        TComprovanteTransferencia c;
        c.Operador = NomeOperadorLogado;
        c.EstoqueOrigem = cbEstoqueOrigem->currentText();
        c.EstoqueDestino = cbEstoqueDestino->currentText();
        c.Data = Agora().date();
        for (const TItemTransferencia &item : cdsTransferencia) {
            c.Itens.append({item.nome, item.un, item.estoqueDestino, item.valCompra, item.valVenda});
        }
        MontarComprovanteTransferencia(*impressora, c);
        // A false result is turned into an exception so that it ends in the same message as a
        // printer that could not be reached.
        if (!impressora->Imprimir(true)) {
            throw Exception(QStringLiteral("O comprovante não foi enviado."));
        }
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Mini-Impressora Não CONECTADA"), windowTitle(), MsgFlags::Error);
    }
}

// Escape goes through BtnCancel, the same path as a click on it. Other keys are left to the base
// form.
bool TfrmTransferenciaEstoque::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->key() == Qt::Key_Escape) {
        Pressionar(BtnCancel);
        return true;
    }
    return TBaseForm::FormKeyDown(event, focused);
}

// ---- the item record ----

TfchTransferenciaEstoque::TfchTransferenciaEstoque()
{
    setWindowTitle(QStringLiteral("Ficha Transferência de Estoque "));
    // A row of the window's list, not of a query: no record number.
    DBENumReg->hide();
    // The caption is found by its text, so the string must stay equal to the one the base form
    // uses or the label remains visible.
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("Registro Nº")) {
            l->hide();
        }
    }
    // Makes a display field that takes no focus, so the Tab key passes over it.
    auto leitura = [this](const char *nome) {
        auto *e = new QLineEdit(Campos);
        e->setObjectName(QLatin1String(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    edtIdProduto = leitura("edtIdProduto");
    edtNome = leitura("edtNome");
    btnProduto = new QPushButton(QStringLiteral("..."), Campos);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    edtEstoqueOrigem = leitura("edtEstoqueOrigem");
    edtValCompra = leitura("edtValCompra");
    edtUnd = leitura("edtUnd");
    edtValVenda = leitura("edtValVenda");
    edtQtde = new QLineEdit(Campos);
    edtQtde->setObjectName(QStringLiteral("edtQtde"));
    // Lets through digits and commas only, which rules out a minus sign or a point while typing.
    // An empty field or several commas still pass, so the value itself is judged in Salvar.
    edtQtde->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), edtQtde));
    AddCampo(QStringLiteral("Produto"), edtIdProduto);
    AddCampo(QStringLiteral("Nome"), edtNome, 2);
    AddCampo(QString(), btnProduto);
    AddCampo(QStringLiteral("Estoq. Origem"), edtEstoqueOrigem);
    AddCampo(QStringLiteral("Val. Compra"), edtValCompra);
    AddCampo(QStringLiteral("UND"), edtUnd);
    AddCampo(QStringLiteral("Val. Venda"), edtValVenda);
    AddCampo(QStringLiteral("Qtde. Transferência"), edtQtde);

    // The base class's handlers are detached first; otherwise one click would run both its action
    // and the one connected below.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    disconnect(BtnCancel, &QPushButton::clicked, this, &TfchBase::BtnCancelClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchTransferenciaEstoque::Salvar);
    connect(BtnCancel, &QPushButton::clicked, this, &TfchTransferenciaEstoque::Cancelar);
    connect(btnProduto, &QPushButton::clicked, this, &TfchTransferenciaEstoque::btnProdutoClick);
}

// Loads the form with a copy of the line, so the window's list is untouched until Salvar. A
// missing window or an index outside the list turns the call into a new item with m_linha at -1.
// Focus goes to the product button for a new item and to the quantity for an existing one.
void TfchTransferenciaEstoque::Iniciar(TfrmTransferenciaEstoque *janela, int linha)
{
    m_janela = janela;
    m_linha = janela && linha >= 0 && linha < janela->cdsTransferencia.size() ? linha : -1;
    m_item = m_linha >= 0 ? janela->cdsTransferencia.at(m_linha) : TItemTransferencia();
    Mostrar();
    (m_linha < 0 ? static_cast<QWidget *>(btnProduto) : edtQtde)->setFocus(Qt::OtherFocusReason);
}

void TfchTransferenciaEstoque::Mostrar()
{
    // Id 0 means no product chosen yet and is shown as an empty field.
    edtIdProduto->setText(m_item.idProduto ? QString::number(m_item.idProduto) : QString());
    edtNome->setText(m_item.nome);
    edtEstoqueOrigem->setText(m_item.estoqueOrigem.toFixed(3, QLatin1Char(',')));
    edtValCompra->setText(m_item.valCompra.toBrazilian(2));
    edtUnd->setText(m_item.un);
    edtValVenda->setText(m_item.valVenda.toBrazilian(2));
    edtQtde->setText(m_item.estoqueDestino.toFixed(3, QLatin1Char(',')));
}

// Searches a product at the origin and copies what the transfer needs into m_item. All the search
// options are set on each call, so none is left over from another use of the TEstoque instance. If
// nothing is picked, the item stays as it was.
void TfchTransferenciaEstoque::btnProdutoClick()
{
    Guard("btnProdutoClick", [this] {
        try {
            TEstoque &e = TEstoque::GetInstance(this, UfrmTransferenciaEstoque_Conexao());
            e.SetTipoVenda(tvNFe);
            e.SetIdTabelaEstoque(fidEstoque);
            e.SetIdTabelaPreco(0);
            e.SetExibirFracionados(true);
            e.SetExibirRestaurante(true);
            std::unique_ptr<TProdutoDto> p = e.GetSaida(QString());
            if (!p || p->ID == 0) {
                return;
            }
            m_item.idProduto = p->ID;
            // Name and unit are cut to 50 and 3 characters, so a unit "CAIXA" is kept as "CAI".
            m_item.nome = p->nome.left(50);
            m_item.valCompra = p->valorCompra;
            m_item.un = p->un.left(3);
            // A product without a sale price gives a null pointer here and is kept with the value
            // zero.
            const TPrecoDto *preco = p->GetValorVenda(Currency());
            m_item.valVenda = preco ? preco->Valor() : Currency();
            m_item.estoqueOrigem = p->Estoque();
            // A new choice suggests 1. With an origin balance of 0, Salvar refuses it, since 1 is
            // more than 0.
            m_item.estoqueDestino = Currency(1);
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("Erro ao Selecionar Produto.\r") + e.message());
        }
        Mostrar();
        edtQtde->setFocus(Qt::OtherFocusReason);
        // With the text selected, the first key typed replaces the suggested quantity.
        edtQtde->selectAll();
    });
}

// Checks the item and returns it to the window, where it replaces its line or is appended. Each
// refusal keeps the form open with the focus on the field to correct.
void TfchTransferenciaEstoque::Salvar()
{
    Guard("BtnOkClick", [this] {
        if (m_item.idProduto == 0) {
            ShowMessageBox(QStringLiteral("Selecione um produto."), windowTitle(), MsgFlags::Information);
            btnProduto->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Rounded before the checks, so an entry that rounds down to 0 is refused as well.
        const Currency qtde = ArredondarQuantidade(LerQuantidade(edtQtde->text()));
        // A quantity of 0 or less would run the transfer backwards, past the origin's check.
        if (qtde <= Currency()) {
            ShowMessageBox(QStringLiteral("A quantidade transferida deve ser maior que zero."), windowTitle(),
                           MsgFlags::Error);
            edtQtde->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Compares with the balance read when the product was chosen: with 5 at the origin, 5
        // passes and 6 is refused. The balance may change before saving, and ConferirOrigem looks
        // at the origin again then if negative stock is blocked.
        if (qtde > m_item.estoqueOrigem) {
            ShowMessageBox(QStringLiteral("O estoque Transferido não pode ultrapassar o Estoque de Origem"),
                           windowTitle(), MsgFlags::Error);
            edtQtde->setFocus(Qt::OtherFocusReason);
            return;
        }
        m_item.estoqueDestino = qtde;
        if (m_janela) {
            m_janela->GravarItem(m_linha, m_item);
        }
        Fechar();
    });
}

// Asks for confirmation just when an existing line was opened; a new item is dropped without a
// question. Answering No keeps the form open.
void TfchTransferenciaEstoque::Cancelar()
{
    Guard("BtnCancelClick", [this] {
        if (m_linha >= 0 && ShowMessageBox(QStringLiteral("Deseja sair sem salvar as alterações?"), windowTitle(),
                                           MsgFlags::Question) == MsgResult::No) {
            return;
        }
        Fechar();
    });
}

// Enter on either keypad saves and Escape cancels, both through the same methods as the buttons,
// so the checks and the question apply to the keys too.
bool TfchTransferenciaEstoque::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Salvar();
        return true;
    case Qt::Key_Escape:
        Cancelar();
        return true;
    default:
        return false;
    }
}
