#include "fiscal/ui/UfchMovimentacaoNFe.h"

#include "core/CodedItems.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "fiscal/RegrasEditorNota.h"
#include "registries/Cst.h"
#include "registries/uDtoProduto.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <tuple>

namespace {

QStringList UfchMovimentacaoNFe_Itens(const QComboBox *cb)
{
    QStringList l;
    for (int i = 0; i < cb->count(); ++i) {
        l << cb->itemText(i);
    }
    return l;
}

// Positions a list on a stored code; positioning is never the user's choice.
void UfchMovimentacaoNFe_Posicionar(QComboBox *cb, const QString &codigo, int padrao)
{
    const QSignalBlocker bloqueio(cb);
    cb->setCurrentIndex(IndexOfBracketCode(UfchMovimentacaoNFe_Itens(cb), codigo, padrao, false));
}

QComboBox *UfchMovimentacaoNFe_Lista(QWidget *pai, const char *nome)
{
    auto *cb = new QComboBox(pai);
    cb->setObjectName(QString::fromLatin1(nome));
    return cb;
}

} // namespace

TfchMovimentacaoNFe::TfchMovimentacaoNFe()
{
    setWindowTitle(QStringLiteral("Ficha do item"));
    SetZQMestre(DM1->zqItens, QStringLiteral("idItem"));
    dbeNome = AddDBEdit(QStringLiteral("dbeNome"), QStringLiteral("Produto"), QStringLiteral("nome"), 2);
    btnProduto = new QPushButton(QStringLiteral(". . ."), Campos);
    btnProduto->setObjectName(QStringLiteral("btnProduto"));
    AddCampo(QString(), btnProduto);
    dbEdtQtde = AddDBEdit(QStringLiteral("dbEdtQtde"), QStringLiteral("Qtde."), QStringLiteral("qtde"));
    dbEdtValorUn = AddDBEdit(QStringLiteral("dbEdtValorUn"), QStringLiteral("Valor Un"), QStringLiteral("valUn"));
    DBEdit5 = AddDBEdit(QStringLiteral("DBEdit5"), QStringLiteral("Subtotal"), QStringLiteral("subTotal"));
    DBEdit6 = AddDBEdit(QStringLiteral("DBEdit6"), QStringLiteral("Desconto"), QStringLiteral("valDesconto"));
    AddDBEdit(QStringLiteral("dbEdtFrete"), QStringLiteral("Frete"), QStringLiteral("valFrete"));
    AddDBEdit(QStringLiteral("dbEdtSeguro"), QStringLiteral("Seguro"), QStringLiteral("valSeguro"));
    AddDBEdit(QStringLiteral("dbEdtOutras"), QStringLiteral("Outras Desp."), QStringLiteral("valOutrasDespesas"));
    cbCFOP = UfchMovimentacaoNFe_Lista(Campos, "cbCFOP");
    AddCampo(QStringLiteral("CFOP"), cbCFOP, 2);
    cbOrigem = UfchMovimentacaoNFe_Lista(Campos, "cbOrigem");
    AddCampo(QStringLiteral("Origem"), cbOrigem, 2);
    cbCST_ICMS = UfchMovimentacaoNFe_Lista(Campos, "cbCST_ICMS");
    AddCampo(Empresa.CRT == 3 ? QStringLiteral("CST ICMS") : QStringLiteral("CSOSN"), cbCST_ICMS, 2);
    cbCST_IPI = UfchMovimentacaoNFe_Lista(Campos, "cbCST_IPI");
    AddCampo(QStringLiteral("CST IPI"), cbCST_IPI, 2);
    cbCST_PIS = UfchMovimentacaoNFe_Lista(Campos, "cbCST_PIS");
    AddCampo(QStringLiteral("CST PIS"), cbCST_PIS, 2);
    cbCST_COFINS = UfchMovimentacaoNFe_Lista(Campos, "cbCST_COFINS");
    AddCampo(QStringLiteral("CST COFINS"), cbCST_COFINS, 2);
    for (const auto &[nome, legenda, coluna] :
         {std::tuple{"dbepRedICMS", "% Red. ICMS", "pRedICMS"}, std::tuple{"dbebcICMS", "Base ICMS", "bcICMS"},
          std::tuple{"dbepICMS", "% ICMS", "pICMS"}, std::tuple{"dbevICMS", "Valor ICMS", "vICMS"},
          std::tuple{"dbebcICMSST", "Base ICMS ST", "bcICMSST"}, std::tuple{"dbepICMSST", "% ICMS ST", "pICMSST"},
          std::tuple{"dbevICMSST", "Valor ICMS ST", "vICMSST"}, std::tuple{"dbebcIPI", "Base IPI", "bcIPI"},
          std::tuple{"dbepIPI", "% IPI", "pIPI"}, std::tuple{"dbevIPI", "Valor IPI", "vIPI"},
          std::tuple{"dbebcPIS", "Base PIS", "bcPIS"}, std::tuple{"dbepPIS", "% PIS", "pPIS"},
          std::tuple{"dbevPIS", "Valor PIS", "vPIS"}, std::tuple{"dbebcCOFINS", "Base COFINS", "bcCOFINS"},
          std::tuple{"dbepCOFINS", "% COFINS", "pCOFINS"}, std::tuple{"dbevCOFINS", "Valor COFINS", "vCOFINS"}}) {
        AddDBEdit(QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromLatin1(coluna));
    }
    cbEstoque = UfchMovimentacaoNFe_Lista(Campos, "cbEstoque");
    AddCampo(QStringLiteral("Local do Estoque"), cbEstoque, 2);
    cbTpOperacao = UfchMovimentacaoNFe_Lista(Campos, "cbTpOperacao");
    AddCampo(QStringLiteral("Tipo Operação"), cbTpOperacao, 2);
    AddDBEdit(QStringLiteral("dbeInfAdicionais"), QStringLiteral("Informações Adicionais"),
              QStringLiteral("infAdicionais"), 4);

    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchMovimentacaoNFe::BtnOkItemClick);
    DefinirAcao(BtnOk, [this] { BtnOkItemClick(); });
    connect(btnProduto, &QPushButton::clicked, this,
            [this] { Guard("btnProdutoClick", [this] { btnProdutoClick(); }); });
    connect(cbCFOP, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbCFOPChange", [this] { cbCFOPChange(); }); });
}

TfchMovimentacaoNFe::~TfchMovimentacaoNFe() = default;

QString TfchMovimentacaoNFe::nota(const char *coluna) const
{
    TField *f = DM1->zqMovimentacao->FindField(QString::fromLatin1(coluna));
    return f ? f->AsString() : QString();
}

void TfchMovimentacaoNFe::FormCreate()
{
    TfchBase::FormCreate();
    Guard("FormCreate", [this] {
        TConexao &c = *ZQMestre()->Connection();
        const bool saida = TipoMovimentoAtual == QLatin1String("S");
        {
            const QSignalBlocker b1(cbCFOP), b2(cbOrigem), b3(cbCST_ICMS), b4(cbCST_IPI), b5(cbCST_PIS),
                b6(cbCST_COFINS), b7(cbEstoque), b8(cbTpOperacao);
            cbOrigem->addItems(TCst::Origem());
            cbCFOP->addItems(RegrasEditorNota::ListaCfops(c, nota("idNatOp").toLongLong(), nota("uf"), Empresa.UF));
            cbCST_ICMS->addItems(TCst::Icms());
            cbCST_PIS->addItems(saida ? ListarCstPisCofinsSaida() : ListarCstPisCofinsEntrada());
            cbCST_COFINS->addItems(saida ? ListarCstPisCofinsSaida() : ListarCstPisCofinsEntrada());
            cbCST_IPI->addItems(saida ? ListarCstIpiSaida() : ListarCstIpiEntrada());
            TDataSet e(&c);
            e.SetSQL(QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' ORDER BY idEstoque"));
            e.Open();
            for (e.First(); !e.Eof(); e.Next()) {
                cbEstoque->addItem(QStringLiteral("[") + e.FieldByName(QStringLiteral("idEstoque"))->AsString() +
                                   QStringLiteral("]  ") + e.FieldByName(QStringLiteral("descricao"))->AsString());
            }
            cbTpOperacao->addItems({QStringLiteral("[1] Venda concessionária"),
                                    QStringLiteral("[2] Faturamento direto"), QStringLiteral("[3] Venda direta"),
                                    QStringLiteral("[0] Outros"), QStringLiteral("[N] Sem informações")});
        }
        posicionarListas();
        // Stock location: the direction's default, then the item's own.
        const QString padrao =
            GetConfig(QStringLiteral("InfoGeral"),
                      saida ? QStringLiteral("EstoquePadraoSaida") : QStringLiteral("EstoquePadraoEnt"),
                      QStringLiteral("0"), c)
                .toString();
        UfchMovimentacaoNFe_Posicionar(cbEstoque, padrao, 0);
        const QString proprio = ZQMestre()->FieldByName(QStringLiteral("idEstoque"))->AsString();
        const int i = IndexOfBracketCode(UfchMovimentacaoNFe_Itens(cbEstoque), proprio, -1, false);
        if (i >= 0) {
            const QSignalBlocker b(cbEstoque);
            cbEstoque->setCurrentIndex(i);
        }
        m_lookupInicial = State == TDataSetState::dsInsert;
    });
}

void TfchMovimentacaoNFe::posicionarListas()
{
    TDataSet &i = *ZQMestre();
    const auto valor = [&i](const char *c) { return i.FieldByName(QString::fromLatin1(c))->AsString(); };
    UfchMovimentacaoNFe_Posicionar(cbOrigem, valor("orig"), 0);
    UfchMovimentacaoNFe_Posicionar(cbCFOP, valor("codCfop"), 0);
    const QString icms = valor("cstICMS");
    if (Empresa.CRT == 3) {
        UfchMovimentacaoNFe_Posicionar(cbCST_ICMS, icms.mid(1, 2), 4);
    } else {
        UfchMovimentacaoNFe_Posicionar(cbCST_ICMS, icms, 7);
    }
    UfchMovimentacaoNFe_Posicionar(cbCST_PIS, valor("cstPIS"), 4);
    UfchMovimentacaoNFe_Posicionar(cbCST_COFINS, valor("cstCOFINS"), 4);
    UfchMovimentacaoNFe_Posicionar(cbCST_IPI, valor("cstIPI"), cbCST_IPI->count() > 6 ? 6 : -1);
    // "Sem informações" has no number of its own: it is kept as no value.
    TField *op = i.FieldByName(QStringLiteral("veic_tpOperacao"));
    UfchMovimentacaoNFe_Posicionar(cbTpOperacao, op->IsNull() ? QStringLiteral("N") : op->AsString(), 0);
}

void TfchMovimentacaoNFe::FormShow()
{
    TfchBase::FormShow();
    if (m_lookupInicial) {
        m_lookupInicial = false;
        QTimer::singleShot(0, this, [this] { Guard("btnProdutoClick", [this] { btnProdutoClick(); }); });
    }
}

void TfchMovimentacaoNFe::preencher(const TProdutoDto &p)
{
    TDataSet &i = *ZQMestre();
    const auto set = [&i](const char *c, const QVariant &v) { i.FieldByName(QString::fromLatin1(c))->SetValue(v); };
    const auto setC = [&i](const char *c, const Currency &v) {
        i.FieldByName(QString::fromLatin1(c))->SetAsCurrency(v);
    };
    set("idMovimentacao", DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->Value());
    if (i.FieldByName(QStringLiteral("idItem"))->IsNull()) {
        set("idItem", IdItemAtual);
    }
    set("idProduto", p.ID);
    set("tipo", p.Tipo);
    set("nome", p.nome);
    set("un", p.un);
    setC("qtde", p.Quantidade);
    setC("pesoBruto", p.pesoBruto);
    setC("pesoLiquido", p.pesoLiquido);
    Currency valUn = p.valorCompra;
    if (NaturezaTransferencia) {
        valUn = p.valorAquisicao;
    } else if (TipoMovimentoAtual != QLatin1String("E")) {
        const TPrecoDto *preco = p.GetValorVenda(p.Quantidade);
        valUn = preco ? preco->Valor() : p.valVenda;
    }
    setC("valUn", valUn);
    set("orig", p.Origem);
    set("cstICMS", p.cstICMS);
    setC("pRedICMS", p.PercentRedICMS);
    setC("pICMS", p.PercentICMS);
    setC("pAgrICMSST", p.PercentAgrICMSST);
    setC("pRedICMSST", p.PercentRedICMSST);
    setC("pICMSST", p.PercentICMSST);
    for (const char *zero :
         {"bcICMS", "vICMS", "bcICMSST", "vICMSST", "bcFCP", "pFCP", "vFCP", "bcFCPST", "pFCPST", "vFCPST",
          "bcFCPSTRet", "pFCPSTRet", "vFCPSTRet", "bcPIS", "vPIS", "bcCOFINS", "vCOFINS", "bcIPI", "vIPI"}) {
        setC(zero, Currency());
    }
    set("cstPIS", p.cstPIS);
    setC("pPIS", p.PercentPIS);
    set("cstCOFINS", p.cstCOFINS);
    setC("pCOFINS", p.PercentCOFINS);
    set("comb_cProdANP", p.CodigoANP);
    set("comb_CODIF", p.CODIF);
    set("cstIPI", p.cstIPI);
    if (p.cstIPI != QLatin1String("-1")) {
        setC("pIPI", p.PercentIPI);
    }
    setC("subTotal", valUn * p.Quantidade);
}

void TfchMovimentacaoNFe::btnProdutoClick()
{
    TDataSet &i = *ZQMestre();
    TEstoque &estoque = TEstoque::GetInstance(this, *i.Connection());
    estoque.SetTipoVenda(tvNFe);
    estoque.SetExibirFracionados(true);
    estoque.SetExibirRestaurante(true);
    estoque.SetIdOperacao(DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64());
    const bool entrada = TipoMovimentoAtual == QLatin1String("E");
    std::unique_ptr<TProdutoDto> p = entrada ? estoque.GetEntrada(QString()) : estoque.GetSaida(QString());
    if (!p || p->ID == 0) {
        return;
    }
    p->Quantidade = Currency(1);
    std::unique_ptr<TListaProdutosDto> lista = estoque.GetKit(*p, entrada ? mmEntrada : mmSaida);
    if (!lista || lista->Count() == 0) {
        return;
    }
    if (TipoMovimentoAtual == QLatin1String("S") && p->Manufatura == QLatin1String("K")) {
        // A kit leaves as its components, one item each, numbered on from IdItemAtual.
        i.Cancel();
        const bool gravado = ExecutarGravacao(
            i.Connection(),
            [&] {
                for (const TProdutoDto *componente : *lista) {
                    i.Append();
                    i.FieldByName(QStringLiteral("idItem"))->SetValue(IdItemAtual);
                    preencher(*componente);
                    i.FieldByName(QStringLiteral("cancelado"))->SetValue(QStringLiteral("N"));
                    if (!ValidateAndPost(i)) {
                        return false;
                    }
                    ++IdItemAtual;
                }
                return true;
            },
            [&i] { i.Cancel(); }, AutoCommit);
        if (gravado) {
            State = TDataSetState::dsBrowse;
            Fechar();
        }
        return;
    }
    preencher(*lista->Items(0));
    Produto = lista->Items(0)->Clone();
    posicionarListas();
    RegrasEditorNota::CalcularImpostosItem(i);
    cbCFOPChange();
    dbEdtQtde->setFocus(Qt::OtherFocusReason);
}

void TfchMovimentacaoNFe::cbCFOPChange()
{
    // The CFOP's own tax rule is applied with the tax recalculation's rules.
    if (cbCFOP->currentIndex() < 0 || ZQMestre()->FieldByName(QStringLiteral("idProduto"))->AsInt64() <= 0) {
        return;
    }
    RegrasEditorNota::CalcularImpostosItem(*ZQMestre());
}

bool TfchMovimentacaoNFe::ValidarItem()
{
    TDataSet &i = *ZQMestre();
    if (i.State() == TDataSetState::dsBrowse) {
        i.Edit();
    }
    const auto gravar = [&i](const char *coluna, const QString &codigo) {
        TField *f = i.FieldByName(QString::fromLatin1(coluna));
        if (codigo.isEmpty()) {
            f->Clear();
        } else {
            f->SetValue(codigo);
        }
    };
    gravar("idEstoque", BracketCode(cbEstoque->currentText()));
    gravar("codCfop", BracketCode(cbCFOP->currentText()));
    const QString orig = BracketCode(cbOrigem->currentText());
    gravar("orig", orig);
    const QString icms = BracketCode(cbCST_ICMS->currentText());
    gravar("cstICMS", Empresa.CRT == 3 && !icms.isEmpty() ? orig + icms : icms);
    gravar("cstIPI", BracketCode(cbCST_IPI->currentText()));
    gravar("cstPIS", BracketCode(cbCST_PIS->currentText()));
    gravar("cstCOFINS", BracketCode(cbCST_COFINS->currentText()));
    const QString op = BracketCode(cbTpOperacao->currentText());
    gravar("veic_tpOperacao", op == QLatin1String("N") ? QString() : op);

    const auto falha = [this](const QString &texto, QWidget *foco) {
        ShowMessageBox(texto, windowTitle(), MsgFlags::Information);
        if (foco) {
            foco->setFocus(Qt::OtherFocusReason);
        }
        return false;
    };
    const auto texto = [&i](const char *c) { return i.FieldByName(QString::fromLatin1(c))->AsString(); };
    if (i.FieldByName(QStringLiteral("idProduto"))->AsInt64() <= 0) {
        return falha(QStringLiteral("Selecione um produto."), btnProduto);
    }
    if (i.FieldByName(QStringLiteral("qtde"))->AsCurrency() <= Currency()) {
        return falha(QStringLiteral("Informe a quantidade."), dbEdtQtde);
    }
    if (i.FieldByName(QStringLiteral("valUn"))->AsCurrency() <= Currency()) {
        return falha(QStringLiteral("Informe o valor."), dbEdtValorUn);
    }
    if (texto("codCfop").isEmpty()) {
        return falha(QStringLiteral("Selecione um CFOP."), cbCFOP);
    }
    if (texto("cstICMS").isEmpty()) {
        return falha(QStringLiteral("Selecione o CST do ICMS."), cbCST_ICMS);
    }
    if (texto("cstIPI").isEmpty()) {
        return falha(QStringLiteral("Selecione o CST do IPI."), cbCST_IPI);
    }
    if (texto("cstPIS").isEmpty()) {
        return falha(QStringLiteral("Selecione o CST do PIS."), cbCST_PIS);
    }
    if (texto("cstCOFINS").isEmpty()) {
        return falha(QStringLiteral("Selecione o CST do COFINS."), cbCST_COFINS);
    }
    return true;
}

bool TfchMovimentacaoNFe::VerificarEstoque()
{
    TDataSet &i = *ZQMestre();
    TConexao &c = *i.Connection();
    if (nota("modoMov") == QLatin1String("E") || !CfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo)) {
        return true;
    }
    const qint64 idProduto = i.FieldByName(QStringLiteral("idProduto"))->AsInt64();
    const Currency qtde = i.FieldByName(QStringLiteral("qtde"))->AsCurrency();
    const RegrasEditorNota::TEstoqueItem e = RegrasEditorNota::EstoqueDoItem(
        c, DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
        i.FieldByName(QStringLiteral("idItem"))->AsInteger(), idProduto);
    if (e.TpManufatura == QLatin1String("P")) {
        if (!VerificarEstoqueComposicao(QString::number(idProduto), qtde, &c)) {
            ShowMessageBox(QStringLiteral("A quantidade de composto excede o estoque de materia prima."), windowTitle(),
                           MsgFlags::Error);
            return false;
        }
        return true;
    }
    const QString erro = RegrasEditorNota::MensagemEstoque(e.Estoque, qtde);
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

bool TfchMovimentacaoNFe::PostarJunto()
{
    // Inside the saving transaction: the stock read keeps its row locked until the commit.
    if (!VerificarEstoque()) {
        dbEdtQtde->setFocus(Qt::OtherFocusReason);
        return false;
    }
    TDataSet &i = *ZQMestre();
    if (State == TDataSetState::dsInsert) {
        i.FieldByName(QStringLiteral("cancelado"))->SetValue(QStringLiteral("N"));
    }
    RegrasEditorNota::CalcularImpostosItem(i);
    return RegrasEditorNota::GravarSeriesItem(i, nota("modoMov"));
}

void TfchMovimentacaoNFe::BtnOkItemClick()
{
    Guard("BtnOkClick", [this] {
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!ValidarItem()) {
            return;
        }
        const bool inserindo = State == TDataSetState::dsInsert;
        TfchBase::BtnOkClick();
        // "Deseja inserir outro registro?" answered Yes: a fresh row for the next number.
        TDataSet &i = *ZQMestre();
        if (inserindo && State == TDataSetState::dsInsert && i.State() == TDataSetState::dsInsert &&
            i.FieldByName(QStringLiteral("idProduto"))->IsNull() && isVisible()) {
            ++IdItemAtual;
            btnProdutoClick();
        }
    });
}
