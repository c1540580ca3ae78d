/*
 * Edits one item of a fiscal note on the current zqItens row: product, amounts, tax codes and
 * rates, import data, pages per kind of product and serial numbers. The edits are bound to the
 * row, but the coded lists are not: posicionarListas loads them from it and ValidarItem writes
 * them back, so the two must change together. A list's code locks or opens tax fields through
 * habilitar, and CalcularImpostosItem reads those locks. Leaving a field goes through eventFilter
 * to saiu, which derives values and recalculates. Saving validates first, then PostarJunto checks
 * stock, recalculates and stores the serial numbers.
 */
#include "fiscal/ui/UfchMovimentacaoNFe.h"

#include "core/CodedItems.h"
#include "core/IFieldBinding.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UConstantes.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "core/UFieldBinding.h"
#include "core/UMensagens.h"
#include "core/ui/DBEditEx.h"
#include "database/UDM1.h"
#include "fiscal/RegrasEditorNota.h"
#include "fiscal/RegrasImpostosItem.h"
#include "fiscal/RegrasSeriesItem.h"
#include "fiscal/URegimeICMS.h"
#include "registries/Blo.Impostos.h"
#include "registries/Cst.h"
#include "registries/uDtoProduto.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/uEstoque.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The texts are copied in index order, so an index found in the copy is valid for the combo box as
// well.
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
    // With signals blocked, the list's change handler does not run. A caller that needs its
    // effects, such as the locking of tax fields, must call the handler itself, as
    // posicionarListas and cbCFOPChange do. A padrao of -1 leaves the list unchosen when the code
    // is not found.
    const QSignalBlocker bloqueio(cb);
    cb->setCurrentIndex(IndexOfBracketCode(UfchMovimentacaoNFe_Itens(cb), codigo, padrao, false));
}

// The tax fields in the order they are asked for, with their hints.
const std::pair<const char *, const char *> UfchMovimentacaoNFe_Dicas[] = {
    {"pRedICMS", "% Redução do ICMS"},
    {"bcICMS", "Base de Cálculo do ICMS"},
    {"pICMS", "Percentual do ICMS"},
    {"vICMS", "Valor do ICMS"},
    {"pAgrICMSST", "% Agregação do ICMS Substituição Tributária"},
    {"pRedICMSST", "% de Redução  do ICMS Substituição Tributária"},
    {"bcICMSST", "Base de Cálculo  do ICMS Substituição Tributária"},
    {"pICMSST", "Percentual do ICMS Substituição Tributária"},
    {"vICMSST", "Valor   do ICMS Substituição Tributária"},
    {"bcFCP", "Base de Cálculo do ICMS"},
    {"pFCP", "Percentual do ICMS"},
    {"vFCP", "Valor do ICMS"},
    {"bcFCPST", "Base de Cálculo  do ICMS Substituição Tributária"},
    {"pFCPST", "Percentual do ICMS Substituição Tributária"},
    {"vFCPST", "Valor   do ICMS Substituição Tributária"},
    {"bcFCPSTRet", "Base de Cálculo  do ICMS Substituição Tributária"},
    {"pFCPSTRet", "Percentual do ICMS Substituição Tributária"},
    {"vFCPSTRet", "Valor   do ICMS Substituição Tributária"},
    {"bcIPI", "Base de Cálculo do IPI"},
    {"pIPI", "Percentual do IPI"},
    {"vIPI", "Valor do IPI"},
    {"bcPIS", "Base de Cálculo do PIS"},
    {"pPIS", "Percentual do PIS"},
    {"vPIS", "Valor do PIS"},
    {"bcCOFINS", "Base de Cálculo do COFINS"},
    {"pCOFINS", "Percentual do COFINS"},
    {"vCOFINS", "Valor do COFINS"},
};

// Looks the hint up by exact column name. The hint becomes the edit's tooltip, and ValidarItem
// ends its "Informe o(a) " message with that tooltip, so a tax column added to the form needs an
// entry in the table too.
QString UfchMovimentacaoNFe_Dica(const char *coluna)
{
    for (const auto &[c, dica] : UfchMovimentacaoNFe_Dicas) {
        if (qstrcmp(c, coluna) == 0) {
            return QString::fromUtf8(dica);
        }
    }
    return {};
}

// The position in the hint table is the sort key of the tax fields: "pRedICMS" gives 0, "bcICMS"
// gives 1. A column that is not in the table gets the table's size and so sorts after the known
// ones.
int UfchMovimentacaoNFe_Ordem(const QString &coluna)
{
    int n = 0;
    for (const auto &d : UfchMovimentacaoNFe_Dicas) {
        if (coluna == QLatin1String(d.first)) {
            return n;
        }
        ++n;
    }
    return n;
}

// A tax field's binding, read-only also while its code leaves it so: the edit follows its
// binding's state at every refresh, and the shared column itself must stay writable (the
// recalculation puts 0 in it).
class UfchMovimentacaoNFe_Vinculo : public IFieldBinding
{
public:
    explicit UfchMovimentacaoNFe_Vinculo(std::shared_ptr<IFieldBinding> campo) : m_campo(std::move(campo)) {}
    bool SomenteLeitura = false;
    QVariant value() const override { return m_campo->value(); }
    void setValue(const QVariant &v) override { m_campo->setValue(v); }
    // Either side can lock the field: the flag that habilitar sets for the current code, or the
    // wrapped column itself. Clearing the flag therefore never opens a column that is read-only on
    // its own.
    bool isReadOnly() const override { return SomenteLeitura || m_campo->isReadOnly(); }
    QString displayLabel() const override { return m_campo->displayLabel(); }
    bool isNumeric() const override { return m_campo->isNumeric(); }
    bool isEditing() const override { return m_campo->isEditing(); }
    int maxLength() const override { return m_campo->maxLength(); }
    QString origin() const override { return m_campo->origin(); }
    // The tokens are those of the wrapped binding, so adding and removing must both be forwarded
    // to it.
    int addObserver(std::function<void()> callback) override { return m_campo->addObserver(std::move(callback)); }
    void removeObserver(int token) override { m_campo->removeObserver(token); }

private:
    std::shared_ptr<IFieldBinding> m_campo;
};

// The parent widget owns the list. The object name lets the list be found by name, like the edits.
QComboBox *UfchMovimentacaoNFe_Lista(QWidget *pai, const char *nome)
{
    auto *cb = new QComboBox(pai);
    cb->setObjectName(QString::fromLatin1(nome));
    return cb;
}

} // namespace

// Builds the whole form before any list content is known: FormCreate fills the lists that depend
// on the note and the database. The order inside matters, because fields are looked up by object
// name, pages by index, and the event filters go on once the edits exist.
TfchMovimentacaoNFe::TfchMovimentacaoNFe()
{
    setWindowTitle(QStringLiteral("Ficha do item"));
    // Set before the fields are added, since the AddDBEdit calls pass only a column name and rely
    // on this dataset.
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
    // The caption follows the company's tax regime, the same test that decides in posicionarListas
    // and ValidarItem whether the stored code carries the origin in front.
    AddCampo(RegimeICMS::UsaCST(Empresa.CRT) ? QStringLiteral("CST ICMS") : QStringLiteral("CSOSN"), cbCST_ICMS, 2);
    cbCST_IPI = UfchMovimentacaoNFe_Lista(Campos, "cbCST_IPI");
    AddCampo(QStringLiteral("CST IPI"), cbCST_IPI, 2);
    cbCST_PIS = UfchMovimentacaoNFe_Lista(Campos, "cbCST_PIS");
    AddCampo(QStringLiteral("CST PIS"), cbCST_PIS, 2);
    cbCST_COFINS = UfchMovimentacaoNFe_Lista(Campos, "cbCST_COFINS");
    AddCampo(QStringLiteral("CST COFINS"), cbCST_COFINS, 2);
    for (const auto &[nome, legenda, coluna] : {std::tuple{"dbepRedICMS", "% Red. ICMS", "pRedICMS"},
                                                std::tuple{"dbebcICMS", "Base ICMS", "bcICMS"},
                                                std::tuple{"dbepICMS", "% ICMS", "pICMS"},
                                                std::tuple{"dbevICMS", "Valor ICMS", "vICMS"},
                                                std::tuple{"dbepRedICMSST", "% Redução ST", "pRedICMSST"},
                                                std::tuple{"dbepAgrICMSST", "% Agreg. ST", "pAgrICMSST"},
                                                std::tuple{"dbebcICMSST", "Base ICMS ST", "bcICMSST"},
                                                std::tuple{"dbepICMSST", "% ICMS ST", "pICMSST"},
                                                std::tuple{"dbevICMSST", "Valor ICMS ST", "vICMSST"},
                                                std::tuple{"dbebcFCP", "Base de C. FCP", "bcFCP"},
                                                std::tuple{"dbepFCP", "% FCP", "pFCP"},
                                                std::tuple{"dbevFCP", "Valor FCP", "vFCP"},
                                                std::tuple{"dbebcFCPST", "Base C. FCP ST", "bcFCPST"},
                                                std::tuple{"dbepFCPST", "% FCP ST", "pFCPST"},
                                                std::tuple{"dbevFCPST", "Valor FCP ST", "vFCPST"},
                                                std::tuple{"dbebcFCPSTRet", "Base C. FCP Ret", "bcFCPSTRet"},
                                                std::tuple{"dbepFCPSTRet", "% FCP Ret", "pFCPSTRet"},
                                                std::tuple{"dbevFCPSTRet", "Valor FCP Ret", "vFCPSTRet"},
                                                std::tuple{"dbebcIPI", "Base IPI", "bcIPI"},
                                                std::tuple{"dbepIPI", "% IPI", "pIPI"},
                                                std::tuple{"dbevIPI", "Valor IPI", "vIPI"},
                                                std::tuple{"dbebcPIS", "Base PIS", "bcPIS"},
                                                std::tuple{"dbepPIS", "% PIS", "pPIS"},
                                                std::tuple{"dbevPIS", "Valor PIS", "vPIS"},
                                                std::tuple{"dbebcCOFINS", "Base COFINS", "bcCOFINS"},
                                                std::tuple{"dbepCOFINS", "% COFINS", "pCOFINS"},
                                                std::tuple{"dbevCOFINS", "Valor COFINS", "vCOFINS"}}) {
        TDBEditEx *e = AddDBEdit(QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromLatin1(coluna));
        // Replaces the plain binding that AddDBEdit made with one that can be locked per code
        // while the column itself stays writable.
        auto vinculo = std::make_shared<UfchMovimentacaoNFe_Vinculo>(
            DataSetFieldBinding(DM1->zqItens, QString::fromLatin1(coluna)));
        e->SetField(vinculo);
        // The map keeps a plain pointer and does not own the binding. It is valid only while the
        // edit holds this binding, so giving a tax edit another one later must also update the
        // map.
        m_vinculos.insert(e, vinculo.get());
        e->setToolTip(UfchMovimentacaoNFe_Dica(coluna));
        // The column name travels with the edit: campoImposto, the sort below, saiu and
        // ValidarItem all identify a tax field by this property and not by its object name.
        e->setProperty("coluna", QString::fromLatin1(coluna));
        m_impostos << e;
    }
    // The destination state's rates of an interstate sale to a final consumer who pays no ICMS
    // (the note's ICMSUFDest group); they follow the operation, not the item's code.
    for (const auto &[nome, legenda, coluna] : {std::tuple{"dbepFCPUFDest", "% FCP Dest.", "pFCPUFDest"},
                                                std::tuple{"dbepICMSUFDest", "% ICMS Dest.", "pICMSUFDest"}}) {
        // These two stay out of m_impostos on purpose of the rules that use it: habilitar does not
        // lock them by code, and ValidarItem does not insist on a value for them.
        TDBEditEx *e = AddDBEdit(QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromLatin1(coluna));
        e->setProperty("coluna", QString::fromLatin1(coluna));
    }
    cbEstoque = UfchMovimentacaoNFe_Lista(Campos, "cbEstoque");
    AddCampo(QStringLiteral("Local do Estoque"), cbEstoque, 2);
    // The import data of a CFOP beginning with 3.
    for (const auto &[nome, legenda, coluna] :
         {std::tuple{"dbenAdicao", "Número Adição ", "nAdicao"},
          std::tuple{"dbenSeqAdic", "Número Sequen.", "nSeqAdic"},
          std::tuple{"dbecFabricante", "Código Fabric.", "cFabricante"},
          std::tuple{"dbebcII", "Base Cálculo II", "bcII"}, std::tuple{"dbevDespAdu", "V. Desp. Adu.", "vDespAdu"},
          std::tuple{"dbevII", "Valor II", "vII"}, std::tuple{"dbevIOF", "Valor IOF", "vIOF"}}) {
        // Kept in a list of their own so that ConfigurarImportacao can show or hide them together.
        m_importacao << AddDBEdit(QString::fromLatin1(nome), QString::fromUtf8(legenda), QString::fromLatin1(coluna));
    }

    // The pages of the kinds of product and the additional text.
    pgcPaginas = new QTabWidget(Campos->parentWidget());
    pgcPaginas->setObjectName(QStringLiteral("pgcPaginas"));
    // Inserted before the last entry of the layout, which therefore stays below the pages. With
    // any other kind of layout the pages are not placed in it.
    if (auto *v = qobject_cast<QVBoxLayout *>(Campos->parentWidget()->layout())) {
        v->insertWidget(v->count() - 1, pgcPaginas);
    }
    TDataSet *itens = DM1->zqItens;
    // Adds a page and returns it with its grid. Pages are later shown and hidden by index, in the
    // order of these calls: 0 vehicles, 1 medicines, 2 fuels, 3 additional text, 4 serial numbers.
    // A page inserted in between shifts the numbers used in AjustarPaginas, ConfigurarCombustivel
    // and the serial number methods.
    const auto pagina = [this](const char *nome) {
        auto *p = new QWidget(pgcPaginas);
        p->setObjectName(QString::fromUtf8(nome));
        pgcPaginas->addTab(p, QString::fromUtf8(nome));
        auto *g = new QGridLayout(p);
        return std::pair{p, g};
    };
    // Lays fields out four to a line, each taking two grid rows, the label above its field. For n
    // = 5 the label goes to row 2, column 1 and the field to row 3, column 1.
    const auto colocar = [](QGridLayout *g, int n, const QString &legenda, QWidget *w) {
        auto *l = new QLabel(legenda, w->parentWidget());
        l->setBuddy(w);
        g->addWidget(l, (n / 4) * 2, n % 4);
        g->addWidget(w, (n / 4) * 2 + 1, n % 4);
    };
    // Makes an edit bound straight to the item's column, without the lockable binding: the fields
    // of these pages do not depend on a tax code.
    const auto editar = [itens, &colocar](QWidget *p, QGridLayout *g, int n, const char *nome, const char *legenda,
                                          const char *coluna) {
        auto *e = new TDBEditEx(p);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetField(DataSetFieldBinding(itens, QString::fromLatin1(coluna)));
        colocar(g, n, QString::fromUtf8(legenda), e);
        return e;
    };
    {
        auto [p, g] = pagina("Detalhamento de Veículos");
        // The counter runs on from the edits to the lists. The 13 edits take places 0 to 12, so
        // the first list gets n = 13, which is label row 6, column 1.
        int n = 0;
        for (const auto &[nome, legenda, coluna] :
             {std::tuple{"dbeAnoModelo", "Ano Modelo", "veic_anoModelo"},
              std::tuple{"dbeCodMarcaModelo", "Cód. Marca Modelo", "veic_codMarcaModelo"},
              std::tuple{"dbeDistEntreEixos", "Dist. Entre Eixos", "veic_distEntreEixos"},
              std::tuple{"dbeAnoFabricacao", "Ano Fabricação", "veic_anoFabricacao"},
              std::tuple{"dbeNumMotor", "Núm. Motor", "veic_numMotor"},
              std::tuple{"dbeChassi", "Chassi", "veic_chassi"}, std::tuple{"dbeCmt", "CMT", "veic_cmt"},
              std::tuple{"dbeNumSerie", "Núm. Série", "veic_numSerie"},
              std::tuple{"dbePotencia", "Potência", "veic_potencia"},
              std::tuple{"dbeCilindrada", "Cilindrada", "veic_cilindrada"},
              std::tuple{"dbeCodCor", "Cód. Cor", "veic_codCor"}, std::tuple{"dbeLotacao", "Lotação", "veic_lotacao"},
              std::tuple{"dbeDescCor", "Desc. Cor", "veic_descCor"}}) {
            editar(p, g, n++, nome, legenda, coluna);
        }
        cbTpOperacao = UfchMovimentacaoNFe_Lista(p, "cbTpOperacao");
        // The text in brackets is the code that is stored, so changing it changes the data. "N" is
        // the exception: ValidarItem stores it as null and posicionarListas turns null back into
        // "N".
        cbTpOperacao->addItems({QStringLiteral("[1] Venda concessionária"), QStringLiteral("[2] Faturamento direto"),
                                QStringLiteral("[3] Venda direta"), QStringLiteral("[0] Outros"),
                                QStringLiteral("[N] Sem informações")});
        colocar(g, n++, QStringLiteral("Tipo Operação"), cbTpOperacao);
        cbTpVeiculo = UfchMovimentacaoNFe_Lista(p, "cbTpVeiculo");
        // These codes have two digits, and posicionarListas pads the stored number to match: a
        // stored 2 finds "[02]".
        cbTpVeiculo->addItems(
            {QStringLiteral("[02] Ciclomoto"), QStringLiteral("[03] Motoneta"), QStringLiteral("[04] Motociclo"),
             QStringLiteral("[05] Triciclo"), QStringLiteral("[06] Automóvel"), QStringLiteral("[07] Microônibus"),
             QStringLiteral("[08] Ônibus"), QStringLiteral("[10] Reboque"), QStringLiteral("[13] Caminhoneta"),
             QStringLiteral("[14] Caminhão"), QStringLiteral("[17] Trator"), QStringLiteral("[22] Esp/Ônibus"),
             QStringLiteral("[23] Misto/Cam"), QStringLiteral("[24] Carga/Cam")});
        colocar(g, n++, QStringLiteral("Tipo Veículo"), cbTpVeiculo);
        cbEspecieVeiculo = UfchMovimentacaoNFe_Lista(p, "cbEspecieVeiculo");
        cbEspecieVeiculo->addItems({QStringLiteral("[1] Passageiro"), QStringLiteral("[2] Carga"),
                                    QStringLiteral("[3] Misto"), QStringLiteral("[4] Corrida"),
                                    QStringLiteral("[5] Tração"), QStringLiteral("[6] Especial")});
        colocar(g, n++, QStringLiteral("Espécie Veículo"), cbEspecieVeiculo);
        cbTpCombustivel = UfchMovimentacaoNFe_Lista(p, "cbTpCombustivel");
        cbTpCombustivel->addItems(
            {QStringLiteral("[01] ALCOOL"), QStringLiteral("[02] GASOLINA"), QStringLiteral("[03] DIESEL"),
             QStringLiteral("[04] GASOGENIO"), QStringLiteral("[05] GAS METANO"),
             QStringLiteral("[06] ELETRICO / FONTE INTERNA"), QStringLiteral("[07] ELETRICO / FONTE EXTERNA"),
             QStringLiteral("[08] GASOL / GAS NATURAL COMBUSTIVEL"),
             QStringLiteral("[09] ETANOL / GAS NATURAL COMBUSTIVEL"),
             QStringLiteral("[10] DIESEL / GAS NATURAL COMBUSTIVEL"), QStringLiteral("[11] VIDE / CAMPO / OBSERVACAO"),
             QStringLiteral("[12] ALCOOL / GAS NATURAL VEICULAR"),
             QStringLiteral("[13] GASOLINA / GAS NATURAL VEICULAR"),
             QStringLiteral("[14] DIESEL / GAS NATURAL VEICULAR"), QStringLiteral("[15] GAS NATURAL VEICULAR"),
             QStringLiteral("[16] ALCOOL / GASOLINA"), QStringLiteral("[17] GASOLINA / ALCOOL / GAS NATURAL"),
             QStringLiteral("[18] GASOLINA / ELETRICO")});
        colocar(g, n++, QStringLiteral("Combustível"), cbTpCombustivel);
        cbTpPintura = UfchMovimentacaoNFe_Lista(p, "cbTpPintura");
        cbTpPintura->addItems(
            {QStringLiteral("[S] Sólida"), QStringLiteral("[F] Fosca"), QStringLiteral("[M] Metálica")});
        colocar(g, n++, QStringLiteral("Tipo pintura"), cbTpPintura);
        cbCorDENATRAN = UfchMovimentacaoNFe_Lista(p, "cbCorDENATRAN");
        cbCorDENATRAN->addItems(
            {QStringLiteral("[01] AMARELA"), QStringLiteral("[02] AZUL"), QStringLiteral("[03] BEGE"),
             QStringLiteral("[04] BRANCA"), QStringLiteral("[05] CINZA"), QStringLiteral("[06] DOURADA"),
             QStringLiteral("[07] GRENA"), QStringLiteral("[08] LARANJA"), QStringLiteral("[09] MARROM"),
             QStringLiteral("[10] PRATA"), QStringLiteral("[11] PRETA"), QStringLiteral("[12] ROSA"),
             QStringLiteral("[13] ROXA"), QStringLiteral("[14] VERDE"), QStringLiteral("[15] VERMELHA"),
             QStringLiteral("[16] FANTASIA")});
        colocar(g, n++, QStringLiteral("Cód. cor DENATRAN"), cbCorDENATRAN);
    }
    {
        auto [p, g] = pagina("Detalhamento de Medicamentos");
        int n = 0;
        for (const auto &[nome, legenda, coluna] :
             {std::tuple{"dbeNLote", "Núm. Lote", "med_nLote"}, std::tuple{"dbeQLote", "Qtde. Lote", "med_qLote"},
              std::tuple{"dbeDFab", "Data Fabricação", "med_dFab"}, std::tuple{"dbeDVal", "Data Validade", "med_dVal"},
              std::tuple{"dbeVPMC", "P.M.C.", "med_vPMC"}}) {
            editar(p, g, n++, nome, legenda, coluna);
        }
    }
    {
        auto [p, g] = pagina("Detalhamento de Combustíveis");
        int n = 0;
        for (const auto &[nome, legenda, coluna] :
             {std::tuple{"dbeCProdANP", "Código ANP", "comb_cProdANP"},
              std::tuple{"dbeCODIF", "Código CODIF", "comb_CODIF"}, std::tuple{"dbeQTemp", "Qtde. Temp.", "comb_qTemp"},
              std::tuple{"dbeQBCprod", "BC CIDE", "comb_qBCprod"},
              std::tuple{"dbeVAliqProd", "Alíq. CIDE", "comb_vAliqProd"},
              std::tuple{"dbeVCIDE", "Valor CIDE", "comb_vCIDE"}, std::tuple{"dbePGLP", "% GLP", "comb_pGLP"},
              std::tuple{"dbePGNn", "% GNn", "comb_pGNn"}, std::tuple{"dbePGNi", "% GNi", "comb_pGNi"}}) {
            TDBEditEx *e = editar(p, g, n++, nome, legenda, coluna);
            // Kept because ValidarItem sends the focus here when the three gas percentages do not
            // add up.
            if (qstrcmp(coluna, "comb_pGLP") == 0) {
                dbePGLP = e;
            }
            // Leaving one of these six recalculates the item like a change of quantity. The three
            // percentages are left out, so leaving them triggers no recalculation.
            if (qstrcmp(coluna, "comb_cProdANP") == 0 || qstrcmp(coluna, "comb_CODIF") == 0 ||
                qstrcmp(coluna, "comb_qTemp") == 0 || qstrcmp(coluna, "comb_qBCprod") == 0 ||
                qstrcmp(coluna, "comb_vAliqProd") == 0 || qstrcmp(coluna, "comb_vCIDE") == 0) {
                m_combustivelQtde << e;
            }
        }
    }
    {
        auto [p, g] = pagina("Informações Adicionais");
        auto *e = new TDBEditEx(p);
        e->setObjectName(QStringLiteral("dbeInfAdicionais"));
        e->SetField(DataSetFieldBinding(itens, QStringLiteral("infAdicionais")));
        // Typing stops at 500 characters.
        e->setMaxLength(500);
        g->addWidget(e, 0, 0);
        g->setRowStretch(1, 1);
    }

    {
        auto [p, g] = pagina("Números de Série");
        // This grid is not bound to a dataset. CarregarSeries fills it, Series reads it back and
        // GravarSeries stores it; column 0 holds the number and column 1 the tick.
        grdSeries = new QTableWidget(0, 2, p);
        grdSeries->setObjectName(QStringLiteral("DBGridEx1"));
        grdSeries->setHorizontalHeaderLabels({QStringLiteral("Núm. Série"), QString()});
        g->addWidget(grdSeries, 0, 0);
        // Hidden until the item proves to have serial numbers. The visibility is more than looks:
        // GravarSeries stores nothing while this page is hidden.
        pgcPaginas->setTabVisible(4, false);
        // An entry keeps one empty row at the end for the next number typed.
        connect(grdSeries, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
            // Only text typed in the number column of the last row adds a row. Editing an earlier
            // number, or leaving the last one blank, does not, so the empty rows do not pile up.
            if (m_inserirNumSerie && it->column() == 0 && it->row() == grdSeries->rowCount() - 1 &&
                !it->text().trimmed().isEmpty()) {
                linhaSerie(QString(), false);
            }
        });
    }

    // The plain base handler must go, otherwise a click would also save the item without passing
    // ValidarItem. DefinirAcao gets the same replacement, so both routes lead to BtnOkItemClick.
    disconnect(BtnOk, &QPushButton::clicked, this, &TfchBase::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchMovimentacaoNFe::BtnOkItemClick);
    DefinirAcao(BtnOk, [this] { BtnOkItemClick(); });
    connect(btnProduto, &QPushButton::clicked, this,
            [this] { Guard("btnProdutoClick", [this] { btnProdutoClick(); }); });
    connect(cbCFOP, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbCFOPChange", [this] { cbCFOPChange(); }); });
    // The fields whose leaving re-prices the item by quantity (wholesale tiers) and recalculates.
    m_sairQtde = {dbEdtQtde, findChild<TDBEditEx *>(QStringLiteral("dbEdtFrete")),
                  findChild<TDBEditEx *>(QStringLiteral("dbEdtSeguro")),
                  findChild<TDBEditEx *>(QStringLiteral("dbEdtOutras"))};
    m_sairQtde << m_combustivelQtde << findChild<TDBEditEx *>(QStringLiteral("dbepFCPUFDest"));
    for (TDBEditEx *e : m_importacao) {
        const QString c = e->objectName();
        // The IOF value is left out because saiu gives it a rule of its own; its event filter is
        // installed by name further down.
        if (c != QLatin1String("dbevIOF")) {
            m_sairQtde << e;
        }
    }
    for (TDBEditEx *e : m_impostos) {
        const QString c = e->property("coluna").toString();
        // The ICMS, ICMS ST and FCP bases and the IPI value have leaving rules of their own.
        if (!c.startsWith(QLatin1Char('v')) && !c.startsWith(QStringLiteral("bcICMS")) &&
            !c.startsWith(QStringLiteral("bcFCP"))) {
            m_sairQtde << e;
        }
    }
    // Puts the fields in the order of the hint table, which differs from the order on screen:
    // pAgrICMSST comes before pRedICMSST here. ValidarItem walks this list, so the order decides
    // which empty field is reported first.
    std::sort(m_impostos.begin(), m_impostos.end(), [](TDBEditEx *a, TDBEditEx *b) {
        return UfchMovimentacaoNFe_Ordem(a->property("coluna").toString()) <
               UfchMovimentacaoNFe_Ordem(b->property("coluna").toString());
    });
    for (QWidget *w : std::initializer_list<QWidget *>{dbeNome, dbEdtValorUn, DBEdit5, DBEdit6}) {
        w->installEventFilter(this);
    }
    for (QWidget *w : m_sairQtde) {
        // findChild gives null for a name that does not exist, and such entries may be in the
        // list.
        if (w) {
            w->installEventFilter(this);
        }
    }
    // The fields with leaving rules of their own. A field without the filter never reaches saiu,
    // so a new rule there needs its edit in one of these lists.
    for (const char *nome : {"dbebcICMS", "dbebcICMSST", "dbebcFCP", "dbebcFCPST", "dbebcFCPSTRet", "dbevIPI",
                             "dbevIOF", "dbepICMSUFDest"}) {
        if (QWidget *w = findChild<TDBEditEx *>(QLatin1String(nome))) {
            w->installEventFilter(this);
        }
    }
    connect(cbCST_ICMS, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbCST_ICMSChange", [this] { cbCST_ICMSChange(); }); });
    connect(cbCST_IPI, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbCST_IPIChange", [this] { cbCST_IPIChange(); }); });
    connect(cbCST_PIS, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbCST_PISChange", [this] { cbCST_PISChange(); }); });
    connect(cbCST_COFINS, &QComboBox::currentIndexChanged, this,
            [this] { Guard("cbCST_COFINSChange", [this] { cbCST_COFINSChange(); }); });
}

// Returns null for a column without an edit on this form, so callers check the result before using
// it.
TDBEditEx *TfchMovimentacaoNFe::campoImposto(const QString &coluna) const
{
    for (TDBEditEx *e : m_impostos) {
        if (e->property("coluna").toString() == coluna) {
            return e;
        }
    }
    return nullptr;
}

// Applies the locks of one code list to the tax fields. The letter selects the entries of
// CamposImpostos that belong to the list: 'I' for ICMS, 'P' for IPI, 'S' for PIS and 'C' for
// COFINS. Fields of other lists keep their state.
void TfchMovimentacaoNFe::habilitar(char lista, QComboBox *cb)
{
    // With nothing chosen there is no code to judge by, and the fields stay as they were.
    if (cb->currentIndex() < 0) {
        return;
    }
    // The code is compared as a number, so "00" becomes 0 and leading zeros do not matter.
    const int codigo = BracketCode(cb->currentText()).toInt();
    const bool entrada = nota("modoMov") == QLatin1String("E");
    const bool proprio = nota("docProprio") == QLatin1String("S");
    for (const RegrasImpostosItem::TCampoImposto &c : RegrasImpostosItem::CamposImpostos()) {
        if (c.Lista != lista) {
            continue;
        }
        if (TDBEditEx *e = campoImposto(QString::fromLatin1(c.Coluna))) {
            // Besides the code, the answer depends on whether the note is an entry and whether it
            // is the company's own document, so the same code can lock a field in one note and
            // open it in another.
            const bool somenteLeitura = !RegrasImpostosItem::CampoEditavel(c, codigo, entrada, proprio);
            if (auto *v = static_cast<UfchMovimentacaoNFe_Vinculo *>(m_vinculos.value(e))) {
                v->SomenteLeitura = somenteLeitura;
            }
            // The flag above keeps the lock through later refreshes of the binding, while this
            // call applies it to the edit at once. Both are needed, and a column that is read-only
            // by itself stays locked whatever the code says.
            e->SetReadOnlyEx(somenteLeitura || ZQMestre()->FieldByName(QString::fromLatin1(c.Coluna))->readOnly());
        }
    }
}

// Adjusts two captions to the code and then applies the locks. It must also be called by hand
// after the list is positioned by code, since positioning blocks the signal.
void TfchMovimentacaoNFe::cbCST_ICMSChange()
{
    if (cbCST_ICMS->currentIndex() < 0) {
        return;
    }
    // The Simples Nacional codes with a credit show its rate and value.
    const int codigo = BracketCode(cbCST_ICMS->currentText()).toInt();
    const bool sn = codigo == 101 || codigo == 201 || codigo == 900;
    // The captions are found through their buddy, the edit they belong to, because no pointers to
    // the labels are kept.
    for (QLabel *l : findChildren<QLabel *>()) {
        // The first test matters: a label without a buddy would otherwise equal a null result of
        // campoImposto and have its text replaced.
        if (l->buddy() && l->buddy() == campoImposto(QStringLiteral("pICMS"))) {
            l->setText(sn ? QStringLiteral("% ICMS SN") : QStringLiteral("% ICMS"));
        } else if (l->buddy() && l->buddy() == campoImposto(QStringLiteral("vICMS"))) {
            l->setText(sn ? QStringLiteral("Valor ICMS SN") : QStringLiteral("Valor ICMS"));
        }
    }
    habilitar('I', cbCST_ICMS);
}

// Unlike the ICMS list, this one and the two below change no captions; they only pass their letter
// and list on to habilitar.
void TfchMovimentacaoNFe::cbCST_IPIChange()
{
    habilitar('P', cbCST_IPI);
}

void TfchMovimentacaoNFe::cbCST_PISChange()
{
    habilitar('S', cbCST_PIS);
}

void TfchMovimentacaoNFe::cbCST_COFINSChange()
{
    habilitar('C', cbCST_COFINS);
}

// Collects what the tax rules need to know about the note. The manual settings are read again on
// each call, so a changed setting counts from the next calculation on.
RegrasImpostosItem::TNota TfchMovimentacaoNFe::notaImpostos() const
{
    RegrasImpostosItem::TNota n;
    n.Entrada = nota("modoMov") == QLatin1String("E");
    bool ok = false;
    const int frete = nota("modFrete").toInt(&ok);
    // An empty or non-numeric freight mode becomes 9. The ok flag is needed because toInt also
    // gives 0 on failure, and a stored 0 must remain 0.
    n.ModFrete = ok ? frete : 9;
    n.Manuais = RegrasImpostosItem::LerManuais(*ZQMestre()->Connection());
    return n;
}

// Recalculates the item's taxes on the row itself and returns false after showing the error. The
// rules are told which columns are locked, so the locks must match the current codes beforehand; a
// caller that repositions the lists has to run their change handlers first.
bool TfchMovimentacaoNFe::CalcularImpostosItem()
{
    QSet<QString> somenteLeitura;
    // The edits are asked, not the dataset: a lock that comes from the code exists only in the
    // edit and its binding, while the column stays writable.
    for (TDBEditEx *e : m_impostos) {
        if (e->isReadOnly()) {
            somenteLeitura.insert(e->property("coluna").toString());
        }
    }
    const QString erro = RegrasImpostosItem::CalcularImpostosItem(*ZQMestre(), notaImpostos(), somenteLeitura);
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

// Turns the loss of focus of the watched edits into a call of saiu.
bool TfchMovimentacaoNFe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto razao = static_cast<QFocusEvent *>(event)->reason();
        auto *e = qobject_cast<TDBEditEx *>(watched);
        // Switching to another window or opening a popup does not count as leaving the field, so
        // neither recalculates in the middle of an entry. A row that is only being browsed is left
        // untouched.
        if (e && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason &&
            ZQMestre()->State() != TDataSetState::dsBrowse) {
            // The edit writes its field first; the rule then reads the row.
            const bool r = static_cast<QObject *>(e)->event(event);
            Guard("Exit", [this, e] { saiu(e); });
            // The edit has already handled the event above, so its own answer is returned instead
            // of passing the event on to the base filter.
            return r;
        }
    }
    return TfchBase::eventFilter(watched, event);
}

// The rules for leaving a field, tried from the most specific to the general. The special fields
// return early; what remains is the group in m_sairQtde. The field has already been written to the
// row, so the rules read the row and not the edit's text.
void TfchMovimentacaoNFe::saiu(TDBEditEx *e)
{
    TDataSet &i = *ZQMestre();
    TConexao &c = *i.Connection();
    // True only for an exit with sale mode 2. There the unit price comes from the price tiers, so
    // it is neither derived from the subtotal nor left unchanged when the quantity changes.
    const bool atacarejo = TipoMovimentoAtual == QLatin1String("S") && CfgInt(c, Cfg::InfoGeral_ModoVenda, 0) == 2;
    if (e == dbeNome) {
        qint64 n = 0;
        // A number typed in the name field opens the product search; any other text stays as
        // typed.
        if (RegrasEditorNota::NumeroDigitado(e->text(), n)) {
            btnProdutoClick();
        }
        return;
    }
    if (e == dbEdtValorUn) {
        CalcularImpostosItem();
        return;
    }
    if (e == DBEdit5) {
        const Currency qtde = i.FieldByName(QStringLiteral("qtde"))->AsCurrency();
        // Works back from subtotal to unit price: 50.00 for a quantity of 4 gives 12.50. A
        // quantity of zero or less is skipped, which also avoids dividing by zero.
        if (!atacarejo && qtde > Currency()) {
            i.FieldByName(QStringLiteral("valUn"))
                ->SetAsCurrency(i.FieldByName(QStringLiteral("subTotal"))->AsCurrency() / qtde);
        }
        CalcularImpostosItem();
        return;
    }
    if (e == DBEdit6) {
        // A discount equal to the subtotal is accepted; only a larger one is refused. The return
        // comes before the recalculation, so the taxes are not worked out from a refused discount.
        if (i.FieldByName(QStringLiteral("valDesconto"))->AsCurrency() >
            i.FieldByName(QStringLiteral("subTotal"))->AsCurrency()) {
            ShowMessageBox(QStringLiteral("O desconto NÃO pode ser maior que o subtoal."), windowTitle(),
                           MsgFlags::Information);
            DBEdit6->setFocus(Qt::OtherFocusReason);
            return;
        }
        CalcularImpostosItem();
        return;
    }
    const QString coluna = e->property("coluna").toString();
    // Leaving "% ICMS Dest." runs the ICMS base's rule.
    const bool baseIcms = coluna == QLatin1String("bcICMS") || coluna == QLatin1String("pICMSUFDest");
    if (baseIcms || coluna == QLatin1String("bcICMSST") || e->objectName() == QLatin1String("dbevIPI") ||
        e->objectName() == QLatin1String("dbevIOF")) {
        const RegrasImpostosItem::TNota n = notaImpostos();
        if (e->objectName() == QLatin1String("dbevIPI") || e->objectName() == QLatin1String("dbevIOF")) {
            // On an entry these two values are left as typed, and leaving them does not even
            // recalculate.
            if (n.Entrada) {
                return;
            }
        }
        // Two copies are kept: the derivation changes v, and GravarValores receives it together
        // with the values as they were read.
        const RegrasImpostosItem::TValores antes = RegrasImpostosItem::LerValores(i);
        RegrasImpostosItem::TValores v = antes;
        if (baseIcms) {
            RegrasImpostosItem::DerivarReducaoIcms(v, n);
        } else if (coluna == QLatin1String("bcICMSST")) {
            // When the derivation reports false, nothing is written and nothing is recalculated.
            if (!RegrasImpostosItem::DerivarIcmsSt(v, n)) {
                return;
            }
        } else {
            RegrasImpostosItem::DerivarIpi(v, n);
        }
        RegrasImpostosItem::GravarValores(i, antes, v);
        CalcularImpostosItem();
        return;
    }
    if (coluna == QLatin1String("bcFCP") || coluna == QLatin1String("bcFCPST") ||
        coluna == QLatin1String("bcFCPSTRet")) {
        const RegrasImpostosItem::TManuais m = RegrasImpostosItem::LerManuais(c);
        // A base set to manual in the configuration is kept as typed, without a recalculation.
        // There is no such test here for bcFCP, which always goes on to recalculate.
        if ((coluna == QLatin1String("bcFCPST") && m.FcpSt) || (coluna == QLatin1String("bcFCPSTRet") && m.FcpStRet)) {
            return;
        }
        CalcularImpostosItem();
        return;
    }
    if (m_sairQtde.contains(e)) {
        // Wholesale tiers: the exit's unit price follows the quantity.
        if (atacarejo && !NaturezaTransferencia && Produto) {
            // The result is null when no tier fits the quantity; the unit price then stays as it
            // was.
            if (const TPrecoDto *preco = Produto->GetValorVenda(i.FieldByName(QStringLiteral("qtde"))->AsCurrency())) {
                i.FieldByName(QStringLiteral("valUn"))->SetAsCurrency(preco->Valor());
            }
        }
        CalcularImpostosItem();
    }
}

// Defined here, where TProdutoDto is a complete type, as the unique_ptr in Produto requires for
// deleting it.
TfchMovimentacaoNFe::~TfchMovimentacaoNFe() = default;

// Adds one row at the end of the serial number grid. It depends on m_inserirNumSerie, which must
// be set before the first row is added.
void TfchMovimentacaoNFe::linhaSerie(const QString &numero, bool chk)
{
    // Blocks itemChanged while the row is built. This method is itself called from that signal's
    // handler, which must not be triggered again by the cells set here.
    const QSignalBlocker b(grdSeries);
    const int r = grdSeries->rowCount();
    grdSeries->insertRow(r);
    auto *n = new QTableWidgetItem(numero);
    if (!m_inserirNumSerie) {
        // Where numbers are not being entered, the operator may tick the existing ones but not
        // alter them.
        n->setFlags(n->flags() & ~Qt::ItemIsEditable);
    }
    grdSeries->setItem(r, 0, n);
    auto *c = new QTableWidgetItem();
    // The tick cell can be checked but not edited as text.
    c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    c->setCheckState(chk ? Qt::Checked : Qt::Unchecked);
    grdSeries->setItem(r, 1, c);
}

// Fills the grid for the item's product in this note. An entry lists numbers that can be typed,
// and an exit lists numbers to be ticked.
void TfchMovimentacaoNFe::CarregarSeries()
{
    TDataSet &i = *ZQMestre();
    const bool entrada = nota("modoMov") == QLatin1String("E");
    // Set before any row is made, because linhaSerie uses it to decide whether a number can be
    // edited.
    m_inserirNumSerie = entrada;
    grdSeries->setRowCount(0);
    const QList<RegrasSeriesItem::TSerie> l = RegrasSeriesItem::CarregarSeries(
        *i.Connection(), DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
        i.FieldByName(QStringLiteral("idProduto"))->AsInt64(), entrada);
    for (const RegrasSeriesItem::TSerie &s : l) {
        linhaSerie(s.NumSerie, s.Chk);
    }
    // The empty last row is where the next number is typed; the itemChanged handler adds another
    // once it is filled.
    if (entrada) {
        linhaSerie(QString(), false);
    }
    // Judged by the numbers loaded, not by the grid's row count, which is never zero on an entry
    // because of the empty row. btnProdutoClick overrides this afterwards for a newly chosen
    // product.
    pgcPaginas->setTabVisible(4, !l.isEmpty());
    // The ticks mean nothing on an entry, where each number typed counts.
    grdSeries->setColumnHidden(1, entrada);
}

// Reads the grid back, trimmed. Blank rows are dropped, which removes the empty entry row at the
// end; duplicates are not filtered here.
QList<RegrasSeriesItem::TSerie> TfchMovimentacaoNFe::Series() const
{
    QList<RegrasSeriesItem::TSerie> l;
    for (int r = 0; r < grdSeries->rowCount(); ++r) {
        const QString numero = grdSeries->item(r, 0) ? grdSeries->item(r, 0)->text().trimmed() : QString();
        if (!numero.isEmpty()) {
            l.append({numero, grdSeries->item(r, 1) && grdSeries->item(r, 1)->checkState() == Qt::Checked});
        }
    }
    return l;
}

// Checks the serial numbers against the quantity, stores them and brings the note's additional
// text up to date. Returns false after a message when either step fails.
bool TfchMovimentacaoNFe::GravarSeries()
{
    // A hidden page means that the product has no serial numbers to deal with, which counts as
    // success.
    if (!pgcPaginas->isTabVisible(4)) {
        return true;
    }
    TDataSet &i = *ZQMestre();
    const bool entrada = nota("modoMov") == QLatin1String("E");
    const QList<RegrasSeriesItem::TSerie> l = Series();
    QString erro =
        RegrasSeriesItem::ConferirQtdeSeries(l, i.FieldByName(QStringLiteral("qtde"))->AsCurrency(), entrada);
    // Nothing is stored unless the check of the quantity has passed.
    if (erro.isEmpty()) {
        erro = RegrasSeriesItem::GravarSeries(
            *i.Connection(), DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
            i.FieldByName(QStringLiteral("idProduto"))->AsInt64(), entrada, l);
    }
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Information);
        return false;
    }
    TDataSet &m = *DM1->zqMovimentacao;
    // The note's row may not be open for changes at this point. It is opened here and not posted,
    // so the new text goes to the database when the note itself is saved.
    if (m.State() == TDataSetState::dsBrowse) {
        m.Edit();
    }
    m.FieldByName(QStringLiteral("infCpl"))
        ->SetValue(RegrasSeriesItem::AtualizarInfCplSeries(m.FieldByName(QStringLiteral("infCpl"))->AsString(),
                                                           i.FieldByName(QStringLiteral("nome"))->AsString(), l,
                                                           entrada));
    return true;
}

// Reads a column of the note as text. A column that the dataset lacks reads as empty instead of
// failing, so the comparisons with "E" or "S" simply turn out false.
QString TfchMovimentacaoNFe::nota(const char *coluna) const
{
    TField *f = DM1->zqMovimentacao->FindField(QString::fromLatin1(coluna));
    return f ? f->AsString() : QString();
}

// Fills the lists and brings the form in line with the row. The order is fixed: lists first, then
// their positions and the locks that follow from them, then pages and serial numbers, and the tax
// calculation last, since it reads the locks.
void TfchMovimentacaoNFe::FormCreate()
{
    TfchBase::FormCreate();
    Guard("FormCreate", [this] {
        TConexao &c = *ZQMestre()->Connection();
        const bool saida = TipoMovimentoAtual == QLatin1String("S");
        {
            // Adding the first item to an empty combo box selects it and sends a change signal.
            // Without the blockers the handlers would run against half-filled lists and could
            // overwrite the row's codes.
            const QSignalBlocker b1(cbCFOP), b2(cbOrigem), b3(cbCST_ICMS), b4(cbCST_IPI), b5(cbCST_PIS),
                b6(cbCST_COFINS), b7(cbEstoque), b8(cbTpOperacao);
            cbOrigem->addItems(TCst::Origem());
            cbCFOP->addItems(RegrasEditorNota::ListaCfops(c, nota("idNatOp").toLongLong(), nota("uf"), Empresa.UF));
            cbCST_ICMS->addItems(TCst::Icms());
            // Entries and exits have separate code lists for PIS, COFINS and IPI, so a list
            // position is only meaningful for one direction.
            cbCST_PIS->addItems(saida ? ListarCstPisCofinsSaida() : ListarCstPisCofinsEntrada());
            cbCST_COFINS->addItems(saida ? ListarCstPisCofinsSaida() : ListarCstPisCofinsEntrada());
            cbCST_IPI->addItems(saida ? ListarCstIpiSaida() : ListarCstIpiEntrada());
            TDataSet e(&c);
            // Only active stock locations are offered. An item stored with an inactive one is not
            // found below and keeps the default location.
            e.SetSQL(QStringLiteral("SELECT idEstoque, descricao FROM estoque WHERE status = 'A' ORDER BY idEstoque"));
            e.Open();
            for (e.First(); !e.Eof(); e.Next()) {
                // Builds the "[id]  description" form that BracketCode and the positioning helper
                // read the id back from.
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
        // Asked for with -1 as the fallback, so a missing or unlisted location is recognised and
        // does not replace the default chosen just before.
        const int i = IndexOfBracketCode(UfchMovimentacaoNFe_Itens(cbEstoque), proprio, -1, false);
        if (i >= 0) {
            const QSignalBlocker b(cbEstoque);
            cbEstoque->setCurrentIndex(i);
        }
        AjustarPaginas();
        CarregarSeries();
        // Only an existing item has a product to rebuild; on a new one Produto stays empty until
        // the search fills it.
        if (State == TDataSetState::dsEdit) {
            produtoDoItem();
        }
        ConfigurarImportacao(ZQMestre()->FieldByName(QStringLiteral("codCfop"))->AsString());
        CalcularImpostosItem();
        // Only remembers that a new item should start with the product search; FormShow opens it
        // once the form is on screen.
        m_lookupInicial = State == TDataSetState::dsInsert;
    });
}

// Rebuilds Produto for an item opened for editing, so that saiu can look up a price when the
// quantity changes.
void TfchMovimentacaoNFe::produtoDoItem()
{
    TDataSet &i = *ZQMestre();
    TConexao &c = *i.Connection();
    TEstoque &estoque = TEstoque::GetInstance(this, c);
    estoque.SetTipoVenda(tvNFe);
    estoque.SetExibirFracionados(true);
    estoque.SetExibirRestaurante(true);
    const qint64 idProduto = i.FieldByName(QStringLiteral("idProduto"))->AsInt64();
    if (estoque.ModoVenda() == mvAtacarejo) {
        // Every tier of the price table, so that a new quantity finds its price again.
        Produto = estoque.GetSaida(QString::number(idProduto));
        return;
    }
    // Otherwise the item is its own product: its codes and the one price it was given.
    Produto = std::make_unique<TProdutoDto>(&c);
    Produto->ID = idProduto;
    Produto->un = i.FieldByName(QStringLiteral("un"))->AsString();
    Produto->Origem = i.FieldByName(QStringLiteral("orig"))->AsString();
    Produto->cstICMS = i.FieldByName(QStringLiteral("cstICMS"))->AsString();
    Produto->PercentICMS = i.FieldByName(QStringLiteral("pICMS"))->AsCurrency();
    Produto->IdEstoque = i.FieldByName(QStringLiteral("idEstoque"))->AsInt64();
    auto preco = std::make_unique<TPrecoDto>();
    preco->SetValor(i.FieldByName(QStringLiteral("valUn"))->AsCurrency());
    // A minimum of 0 makes the single price hold for any positive quantity.
    preco->QtdeMinima = 0;
    // release gives up ownership: the list takes over the price object from here.
    Produto->ListaPrecos.Add(preco.release());
}

// Sets the lists from the codes in the row and then applies the locks. Call it after anything that
// changes those codes in the row. A fallback of 0 selects the first entry, and -1 leaves the list
// unchosen.
void TfchMovimentacaoNFe::posicionarListas()
{
    TDataSet &i = *ZQMestre();
    const auto valor = [&i](const char *c) { return i.FieldByName(QString::fromLatin1(c))->AsString(); };
    const QString icms = valor("cstICMS").trimmed();
    // Read as the regime keeps it (under CRT 3 "100" is origin 1 and CST 00; a bare "00" is CST 00
    // of the item's origin). Only an item without a code opens on the default; a stored code the
    // list lacks leaves the list unchosen, so that "Salvar" asks for one instead of storing
    // another.
    const RegimeICMS::TCodigo codigo = RegimeICMS::Ler(Empresa.CRT, icms, valor("orig"));
    // The origin is taken out of the ICMS code only when that code really contains it: under CRT
    // 3, "100" positions the origin on 1 and the ICMS list on "00". In other cases the separate
    // "orig" column decides.
    const bool comOrigem = RegimeICMS::UsaCST(Empresa.CRT) && icms.size() == 3 && codigo.Origem >= 0;
    UfchMovimentacaoNFe_Posicionar(cbOrigem, comOrigem ? QString::number(codigo.Origem) : valor("orig"), 0);
    UfchMovimentacaoNFe_Posicionar(cbCFOP, valor("codCfop"), 0);
    // The defaults 4 and 7 are positions in the list, not tax codes, so they depend on the order
    // that TCst::Icms returns.
    const int padrao = icms.isEmpty() ? (RegimeICMS::UsaCST(Empresa.CRT) ? 4 : 7) : -1;
    UfchMovimentacaoNFe_Posicionar(cbCST_ICMS, codigo.Codigo.isEmpty() ? icms : codigo.Codigo, padrao);
    UfchMovimentacaoNFe_Posicionar(cbCST_PIS, valor("cstPIS"), 4);
    UfchMovimentacaoNFe_Posicionar(cbCST_COFINS, valor("cstCOFINS"), 4);
    // The default is position 6, used only if the list is long enough; a shorter list stays
    // unchosen, and ValidarItem then asks for the code.
    UfchMovimentacaoNFe_Posicionar(cbCST_IPI, valor("cstIPI"), cbCST_IPI->count() > 6 ? 6 : -1);
    // "Sem informações" has no number of its own: it is kept as no value.
    TField *op = i.FieldByName(QStringLiteral("veic_tpOperacao"));
    UfchMovimentacaoNFe_Posicionar(cbTpOperacao, op->IsNull() ? QStringLiteral("N") : op->AsString(), 0);
    // Numeric codes find their item with two digits.
    const auto dois = [&i](const char *c) {
        TField *f = i.FieldByName(QString::fromLatin1(c));
        // Null must stay empty: padded, it would turn into "00" and be searched for as a code. A
        // value that already has two digits is unchanged.
        return f->IsNull() ? QString() : f->AsString().rightJustified(2, QLatin1Char('0'));
    };
    UfchMovimentacaoNFe_Posicionar(cbTpVeiculo, dois("veic_tpVeiculo"), -1);
    UfchMovimentacaoNFe_Posicionar(cbEspecieVeiculo, valor("veic_especieVeiculo"), 0);
    UfchMovimentacaoNFe_Posicionar(cbTpCombustivel, dois("veic_tpCombustivel"), -1);
    UfchMovimentacaoNFe_Posicionar(cbTpPintura, valor("veic_tpPintura"), -1);
    UfchMovimentacaoNFe_Posicionar(cbCorDENATRAN, dois("veic_corDENETRAN"), -1);
    // Called by hand because the positioning above sends no signals. Without these calls the
    // fields would keep the locks of the previous codes.
    cbCST_ICMSChange();
    cbCST_PISChange();
    cbCST_COFINSChange();
    cbCST_IPIChange();
}

// Shows the page that fits the product's kind: "V" for vehicles, "M" for medicines, and fuels
// through ConfigurarCombustivel. It reads the kind from the row, so the row must be filled first.
void TfchMovimentacaoNFe::AjustarPaginas()
{
    const QString tipo = ZQMestre()->FieldByName(QStringLiteral("tipo"))->AsString();
    pgcPaginas->setTabVisible(0, tipo == QLatin1String("V"));
    pgcPaginas->setTabVisible(1, tipo == QLatin1String("M"));
    ConfigurarCombustivel();
}

void TfchMovimentacaoNFe::ConfigurarCombustivel()
{
    // The tank list stands for fuels only; without it the fuel data keep the page alone.
    const QString tipo = ZQMestre()->FieldByName(QStringLiteral("tipo"))->AsString();
    // Two kinds share the fuel page, "C" and "G"; ValidarItem checks the gas percentages only for
    // "G".
    pgcPaginas->setTabVisible(2, tipo == QLatin1String("C") || tipo == QLatin1String("G"));
}

// Shows or hides the import fields according to the first digit of the CFOP: "3102" shows them,
// while "5102" or an empty code hides them. Only the visibility changes; values already in the row
// are not cleared.
void TfchMovimentacaoNFe::ConfigurarImportacao(const QString &codCfop)
{
    const bool importacao = codCfop.startsWith(QLatin1Char('3'));
    for (TDBEditEx *e : m_importacao) {
        e->setVisible(importacao);
        // The label is found by its buddy and follows its field, so that no caption is left
        // standing alone.
        for (QLabel *l : Campos->parentWidget()->findChildren<QLabel *>()) {
            if (l->buddy() == e) {
                l->setVisible(importacao);
            }
        }
    }
}

void TfchMovimentacaoNFe::FormShow()
{
    TfchBase::FormShow();
    if (m_lookupInicial) {
        // Cleared before the search is scheduled, so showing the form again does not open it a
        // second time.
        m_lookupInicial = false;
        // A delay of zero lets the show event finish before the search window opens. Because the
        // timer is tied to this form, it does nothing if the form is gone by then.
        QTimer::singleShot(0, this, [this] { Guard("btnProdutoClick", [this] { btnProdutoClick(); }); });
    }
}

// Copies a product into the current row, which must be open for changes. It writes only the row:
// the lists, pages and taxes are brought in line by the caller. It does not set a CFOP.
void TfchMovimentacaoNFe::preencher(const TProdutoDto &p)
{
    TDataSet &i = *ZQMestre();
    const auto set = [&i](const char *c, const QVariant &v) { i.FieldByName(QString::fromLatin1(c))->SetValue(v); };
    const auto setC = [&i](const char *c, const Currency &v) {
        i.FieldByName(QString::fromLatin1(c))->SetAsCurrency(v);
    };
    set("idMovimentacao", DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->Value());
    // An item that already has a number keeps it, both when its product is replaced and when the
    // kit loop has numbered it.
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
    // An entry uses the purchase price. A transfer uses the acquisition price in either direction,
    // which is why it is tested first. Any other movement takes the tier for the quantity, or the
    // plain sale price when there is none.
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
    // Clears the amounts of the product that was there before; the bases and values are worked out
    // again by the next calculation.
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
    // The code "-1" brings no rate with it, so the row's pIPI is left as it is.
    if (p.cstIPI != QLatin1String("-1")) {
        setC("pIPI", p.PercentIPI);
    }
    // Kept equal to unit price times quantity from the start: 2.50 with a quantity of 1 gives
    // 2.50.
    setC("subTotal", valUn * p.Quantidade);
}

// Runs the product search and fills the item from the choice. It serves the button, a number typed
// in the name field, the first showing of a new item and each further item after a save.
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
    // The search was left without a choice; the row has not been touched yet.
    if (!p || p->ID == 0) {
        return;
    }
    // Set before GetKit, which works from the product it is given, and it becomes the quantity of
    // a plain item.
    p->Quantidade = Currency(1);
    std::unique_ptr<TListaProdutosDto> lista = estoque.GetKit(*p, entrada ? mmEntrada : mmSaida);
    if (!lista || lista->Count() == 0) {
        return;
    }
    if (TipoMovimentoAtual == QLatin1String("S") && p->Manufatura == QLatin1String("K")) {
        // A kit leaves as its components, one item each, numbered on from IdItemAtual.
        i.Cancel();
        // All components are written in one saving step. A component that cannot be posted returns
        // false, which ends the loop, and the row still open is cancelled.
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
                    // Raised only after a successful post, so the next component gets the next
                    // free number: starting at 4, three components become items 4, 5 and 6.
                    ++IdItemAtual;
                }
                return true;
            },
            [&i] { i.Cancel(); }, AutoCommit);
        if (gravado) {
            // The items are already stored, so the form goes back to browsing before it closes and
            // has nothing left to save.
            State = TDataSetState::dsBrowse;
            Fechar();
        }
        return;
    }
    preencher(*lista->Items(0));
    // A copy is needed, because the list and its products are destroyed when this method ends
    // while Produto lives on with the form.
    Produto = lista->Items(0)->Clone();
    posicionarListas();
    AjustarPaginas();
    ConfigurarImportacao(BracketCode(cbCFOP->currentText()));
    CalcularImpostosItem();
    // Runs after the product's own codes are in place, since a tax rule of the CFOP is meant to
    // override them; it recalculates again if it finds one.
    cbCFOPChange();
    CarregarSeries();
    // For a chosen product the page depends on whether the product is controlled by serial number,
    // even when no number exists yet. It must come after CarregarSeries, which would hide the page
    // for an empty list.
    pgcPaginas->setTabVisible(4, RegrasSeriesItem::ControlaSerie(*i.Connection(), Produto->ID));
    dbEdtQtde->setFocus(Qt::OtherFocusReason);
}

// Applies the tax rule of the chosen CFOP to the row and the lists. When no rule applies, the
// method leaves before writing, and the codes taken from the product remain.
void TfchMovimentacaoNFe::cbCFOPChange()
{
    TDataSet &i = *ZQMestre();
    // Without a product there is nothing to tax, for instance while a new item is still waiting
    // for the search.
    if (cbCFOP->currentIndex() < 0 || i.FieldByName(QStringLiteral("idProduto"))->AsInt64() <= 0) {
        return;
    }
    ConfigurarImportacao(BracketCode(cbCFOP->currentText()));
    // The CFOP's own tax rule, when it has exactly one, takes the place of the product's codes.
    TImpostosBlo blo(i.Connection());
    const TReturnCustom<TImpostosDto> regra = blo.SelectByCfop(BracketCode(cbCFOP->currentText()));
    if (regra.HasError || !regra.Value) {
        // The message about the number of rules is recognised by its wording and kept silent,
        // since having no single rule is an ordinary case. Rewording it where it is made would
        // bring it up at each change of CFOP.
        if (!regra.Mensage.isEmpty() && !regra.Mensage.contains(QStringLiteral("diverge de um"))) {
            ShowMessageBox(regra.Mensage, windowTitle(), MsgFlags::Information);
        }
        return;
    }
    const TImpostosDto &r = *regra.Value;
    if (r.IdImposto.Value() < 1) {
        return;
    }
    if (i.State() == TDataSetState::dsBrowse) {
        i.Edit();
    }
    const auto set = [&i](const char *c, const QVariant &v) { i.FieldByName(QString::fromLatin1(c))->SetValue(v); };
    const auto setC = [&i](const char *c, const Currency &v) {
        i.FieldByName(QString::fromLatin1(c))->SetAsCurrency(v);
    };
    // The rule's code in the regime's form, behind the item's origin under CRT 3.
    const QString origem = BracketCode(cbOrigem->currentText());
    // Two forms of the same code are needed: icms is what the row stores, with the origin in front
    // under CRT 3, and codigoIcms.Codigo is the bare code that the list shows.
    const QString icms = RegimeICMS::Compor(Empresa.CRT, r.CstICMS.Value(), origem);
    const RegimeICMS::TCodigo codigoIcms = RegimeICMS::Ler(Empresa.CRT, r.CstICMS.Value(), origem);
    // A rule whose ICMS code cannot be put in the regime's form does not replace the code in the
    // row.
    if (!icms.isEmpty()) {
        set("cstICMS", icms);
    }
    setC("pRedICMS", r.PRedICMS.Value());
    setC("pICMS", r.PICMS.Value());
    setC("pAgrICMSST", r.PAgrICMSST.Value());
    setC("pRedICMSST", r.PRedICMSST.Value());
    setC("pICMSST", r.PICMSST.Value());
    // The current position is the fallback here and for the lists below, so a code the list does
    // not contain leaves the present choice standing.
    UfchMovimentacaoNFe_Posicionar(cbCST_ICMS, icms.isEmpty() ? r.CstICMS.Value() : codigoIcms.Codigo,
                                   cbCST_ICMS->currentIndex());
    set("cstPIS", r.CstPIS.Value());
    setC("pPIS", r.PPIS.Value());
    UfchMovimentacaoNFe_Posicionar(cbCST_PIS, r.CstPIS.Value(), cbCST_PIS->currentIndex());
    set("cstCOFINS", r.CstCOFINS.Value());
    setC("pCOFINS", r.PCOFINS.Value());
    UfchMovimentacaoNFe_Posicionar(cbCST_COFINS, r.CstCOFINS.Value(), cbCST_COFINS->currentIndex());
    set("cstIPI", r.CstIPI.Value());
    setC("pIPI", r.PIPI.Value());
    UfchMovimentacaoNFe_Posicionar(cbCST_IPI, r.CstIPI.Value(), cbCST_IPI->currentIndex());
    // The lists were moved with their signals blocked, so the locks are renewed here, and before
    // the calculation that reads them.
    cbCST_ICMSChange();
    cbCST_PISChange();
    cbCST_COFINSChange();
    cbCST_IPIChange();
    CalcularImpostosItem();
}

// Writes the unbound lists into the row and then checks it, stopping at the first problem with a
// message and usually the focus on the field concerned. The row is therefore already changed when
// it returns false; a later attempt writes the same columns again.
bool TfchMovimentacaoNFe::ValidarItem()
{
    TDataSet &i = *ZQMestre();
    if (i.State() == TDataSetState::dsBrowse) {
        i.Edit();
    }
    const auto gravar = [&i](const char *coluna, const QString &codigo) {
        TField *f = i.FieldByName(QString::fromLatin1(coluna));
        // An unchosen list is stored as null, not as empty text, so that columns holding numbers
        // accept it too.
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
    // Under the CST regime the origin goes in front: origin "1" with code "00" is stored as "100".
    // Otherwise the code is stored alone. An unchosen code must stay empty, since the origin by
    // itself would pass the check for an ICMS code below.
    gravar("cstICMS", RegimeICMS::UsaCST(Empresa.CRT) && !icms.isEmpty() ? orig + icms : icms);
    gravar("cstIPI", BracketCode(cbCST_IPI->currentText()));
    gravar("cstPIS", BracketCode(cbCST_PIS->currentText()));
    gravar("cstCOFINS", BracketCode(cbCST_COFINS->currentText()));
    const QString op = BracketCode(cbTpOperacao->currentText());
    // The counterpart of posicionarListas: "N" becomes null here and null is shown as "N" there.
    gravar("veic_tpOperacao", op == QLatin1String("N") ? QString() : op);
    gravar("veic_tpVeiculo", BracketCode(cbTpVeiculo->currentText()));
    gravar("veic_especieVeiculo", BracketCode(cbEspecieVeiculo->currentText()));
    gravar("veic_tpCombustivel", BracketCode(cbTpCombustivel->currentText()));
    gravar("veic_tpPintura", BracketCode(cbTpPintura->currentText()));
    gravar("veic_corDENETRAN", BracketCode(cbCorDENATRAN->currentText()));

    // Always returns false, so that a check can show its message, move the focus and leave in a
    // single statement.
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
    TDBEditEx *bcICMS = findChild<TDBEditEx *>(QStringLiteral("dbebcICMS"));
    // A zero base is unusual but allowed, so it is a question and not an error. It is asked only
    // where the operator could have typed a base.
    if (bcICMS && !bcICMS->isReadOnly() && i.FieldByName(QStringLiteral("bcICMS"))->AsCurrency() == Currency()) {
        if (ShowMessageBox(QStringLiteral("Você tem certeza que a base de Cálculo deve ser zerada."), windowTitle(),
                           MsgFlags::Question) != MsgResult::Yes) {
            bcICMS->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // Applies only to type "G" with exactly this ANP code. The weight comes from the product's
    // registration and cannot be corrected on this form, so that message moves no focus.
    if (texto("tipo") == QLatin1String("G") && texto("comb_cProdANP") == QLatin1String("210203001")) {
        if (i.FieldByName(QStringLiteral("pesoLiquido"))->AsCurrency() == Currency()) {
            ShowMessageBox(QStringLiteral("Informe o peso liquido unitário no cadastro de produtos"), windowTitle(),
                           MsgFlags::Error);
            return false;
        }
        const Currency soma = i.FieldByName(QStringLiteral("comb_pGLP"))->AsCurrency() +
                              i.FieldByName(QStringLiteral("comb_pGNn"))->AsCurrency() +
                              i.FieldByName(QStringLiteral("comb_pGNi"))->AsCurrency();
        // The comparison is exact: 60 + 25 + 15 passes, while 60 + 25 + 14.99 is refused.
        if (soma != Currency(100)) {
            ShowMessageBox(QStringLiteral("A soma dos campos %GLP + %GNn + %GNi deve ser igual a 100"), windowTitle(),
                           MsgFlags::Error);
            dbePGLP->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // An editable tax field may not be left empty; one the CST makes read-only is never asked for.
    for (TDBEditEx *e : m_impostos) {
        // Only null counts as missing; a typed 0 is accepted. Relies on the locks being up to date
        // for the codes now chosen.
        if (!e->isReadOnly() && i.FieldByName(e->property("coluna").toString())->IsNull()) {
            return falha(QStringLiteral("Informe o(a) ") + e->toolTip(), e);
        }
    }
    return true;
}

// Tells whether the item may leave the stock, showing a message if not. PostarJunto calls it while
// saving.
bool TfchMovimentacaoNFe::VerificarEstoque()
{
    TDataSet &i = *ZQMestre();
    TConexao &c = *i.Connection();
    // Entries add to the stock and are not checked, and neither is anything else when the blocking
    // of negative stock is switched off.
    if (nota("modoMov") == QLatin1String("E") || !CfgBool(c, Cfg::InfoGeral_BloquearEstoqueNegativo)) {
        return true;
    }
    const qint64 idProduto = i.FieldByName(QStringLiteral("idProduto"))->AsInt64();
    const Currency qtde = i.FieldByName(QStringLiteral("qtde"))->AsCurrency();
    const RegrasEditorNota::TEstoqueItem e = RegrasEditorNota::EstoqueDoItem(
        c, DM1->zqMovimentacao->FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
        i.FieldByName(QStringLiteral("idItem"))->AsInteger(), idProduto);
    // A product of manufacture type "P" is judged by the stock of its raw materials, and its own
    // stock is then not looked at.
    if (e.TpManufatura == QLatin1String("P")) {
        if (!VerificarEstoqueComposicao(QString::number(idProduto), qtde, &c)) {
            ShowMessageBox(QStringLiteral("A quantidade de composto excede o estoque de materia prima."), windowTitle(),
                           MsgFlags::Error);
            return false;
        }
        return true;
    }
    // An empty message means that the stock is enough for the quantity.
    const QString erro = RegrasEditorNota::MensagemEstoque(e.Estoque, qtde);
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, windowTitle(), MsgFlags::Error);
        return false;
    }
    return true;
}

// Last steps before the item is stored, each of which can stop it by returning false. The failing
// step has already shown its message, so the caller need not add one.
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
    // Recalculated once more so that the stored taxes match the row as ValidarItem left it, with
    // the codes from the lists.
    if (!CalcularImpostosItem()) {
        return false;
    }
    // The serial numbers come last, after the steps that can still refuse the item, because this
    // one writes to the database and to the note's text.
    return GravarSeries();
}

// Replaces the base class's OK: it validates, lets the base class save, and carries on with the
// next item if the operator wants one.
void TfchMovimentacaoNFe::BtnOkItemClick()
{
    Guard("BtnOkClick", [this] {
        // Takes the focus from the field being typed in, so that its value reaches the row and its
        // leaving rule runs before the validation. This matters when saving is started without a
        // mouse click.
        BtnOk->setFocus(Qt::OtherFocusReason);
        if (!ValidarItem()) {
            return;
        }
        // Remembered beforehand, since the base handler may change State.
        const bool inserindo = State == TDataSetState::dsInsert;
        TfchBase::BtnOkClick();
        // "Deseja inserir outro registro?" answered Yes: a fresh row for the next number.
        TDataSet &i = *ZQMestre();
        // All these signs together mean that a new empty row is open: a save that failed still has
        // its product in the row, and a form that was closed is no longer visible.
        if (inserindo && State == TDataSetState::dsInsert && i.State() == TDataSetState::dsInsert &&
            i.FieldByName(QStringLiteral("idProduto"))->IsNull() && isVisible()) {
            // Raised before the search, because preencher gives the new row this number.
            ++IdItemAtual;
            btnProdutoClick();
        }
    });
}
