// A row of table produtos as a data object, in the column order that the generic table access
// lists in its statements, and the kind of product (TTipoProd) with its column class.
#pragma once

#include "core/uDTO.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

// The kind of product, stored in tipoProd as its number. The text form is the member name;
// the dose application is spelled "Aplicação" with its accents.
enum class TTipoProd : qint32 {
    Sem = 0,
    Transporte = 1,
    Higiene = 2,
    Consulta = 3,
    Internacao = 4,
    Exame = 5,
    Aplicacao = 6
};

// The member names by code, for every TEnumField<TTipoProd> (other records carry the same kind):
//     TEnumField<TTipoProd> TipoProd{this, "tipoProd", "", TKeyField::Normal, TTipoProd::Sem, 0, TTipoProdNomes()};
const QStringList &TTipoProdNomes();

// Text columns have no length limit except nome; decimal columns take two decimals when a value
// is assigned (a value read keeps the decimals it was read with). The table's other columns
// (idMarca, origem, origemEnt and the exam-catalogue columns) are left to their defaults on an
// insert and untouched by an update.
class TProdutosDto : public TDto
{
public:
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    TIntegerField IdgrupoProduto{this, QStringLiteral("idgrupoProduto"), QString(), TKeyField::Normal, 0};
    // Filled by the group join of the product table access; never written.
    TStringField NomeGrupoProduto{
        this, QStringLiteral("nomeGrupoProduto"), QString(), TKeyField::ForeignField, QString(), 0};
    TIntegerField IdCnae{this, QStringLiteral("idCnae"), QString(), TKeyField::Normal, 0};
    TStringField CodServico{this, QStringLiteral("codServico"), QString(), TKeyField::Normal, QString(), 0};
    TIntegerField CodFortes{this, QStringLiteral("codFortes"), QString(), TKeyField::Normal, 0};
    TStringField Status{this, QStringLiteral("status"), QStringLiteral("Status"), TKeyField::Normal, QString(), 0};
    TStringField Ncm{this, QStringLiteral("ncm"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Cest{this, QStringLiteral("cest"), QString(), TKeyField::Normal, QString(), 0};
    TDateField DtCadastro{this, QStringLiteral("dtCadastro"), QString(), TKeyField::Normal, QDate()};
    TDateField DtAtualizacao{this, QStringLiteral("dtAtualizacao"), QString(), TKeyField::Normal, QDate()};
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Nome"), TKeyField::Normal, QString(), 50};
    TStringField Descricao{this, QStringLiteral("descricao"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Referencia{this, QStringLiteral("referencia"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Un{this, QStringLiteral("un"), QStringLiteral("Unid"), TKeyField::Normal, QString(), 0};
    TStringField CodBarras{this, QStringLiteral("codBarras"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Localizacao{this, QStringLiteral("localizacao"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField EstoqueMin{this, QStringLiteral("estoqueMin"), QString(), TKeyField::Normal, Currency(), 2};
    // The stock of produtos_estoque, filled by the stock join; never written.
    TCurrencyField EstoqueTotal{
        this, QStringLiteral("estoque"), QStringLiteral("Estoque"), TKeyField::ForeignField, Currency(), 2};
    TIntegerField IdOperador{this, QStringLiteral("idOperador"), QString(), TKeyField::Normal, 0};
    TStringField TpManufatura{this, QStringLiteral("tpManufatura"), QString(), TKeyField::Normal, QString(), 0};
    TStringField IAT{this, QStringLiteral("iAT"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PesoLiquido{this, QStringLiteral("pesoLiquido"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PesoBruto{this, QStringLiteral("pesoBruto"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstICMSEnt{this, QStringLiteral("cstICMSEnt"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PRedICMSEnt{this, QStringLiteral("pRedICMSEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMSEnt{this, QStringLiteral("pICMSEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PAgrICMSSTEnt{this, QStringLiteral("pAgrICMSSTEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PRedICMSSTEnt{this, QStringLiteral("pRedICMSSTEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMSSTEnt{this, QStringLiteral("pICMSSTEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstPISEnt{this, QStringLiteral("cstPISEnt"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PPISEnt{this, QStringLiteral("pPISEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstCOFINSEnt{this, QStringLiteral("cstCOFINSEnt"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PCOFINSEnt{this, QStringLiteral("pCOFINSEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstIPIEnt{this, QStringLiteral("cstIPIEnt"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PIPIEnt{this, QStringLiteral("pIPIEnt"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CodCfop{this, QStringLiteral("codCfop"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PSN{this, QStringLiteral("pSN"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstICMS{this, QStringLiteral("cstICMS"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PRedICMS{this, QStringLiteral("pRedICMS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMS{this, QStringLiteral("pICMS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PAgrICMSST{this, QStringLiteral("pAgrICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PRedICMSST{this, QStringLiteral("pRedICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMSST{this, QStringLiteral("pICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstIPI{this, QStringLiteral("cstIPI"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PIPI{this, QStringLiteral("pIPI"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField ExIPI{this, QStringLiteral("exIPI"), QString(), TKeyField::Normal, QString(), 0};
    TStringField CstPIS{this, QStringLiteral("cstPIS"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PPIS{this, QStringLiteral("pPIS"), QString(), TKeyField::Normal, Currency(), 2};
    TIntegerField IdNatReceitaPIS{this, QStringLiteral("idNatReceitaPIS"), QString(), TKeyField::Normal, 0};
    TStringField NatReceitaPIS{this, QStringLiteral("natReceitaPIS"), QString(), TKeyField::Normal, QString(), 0};
    TStringField NatComtribuicaoEstPIS{
        this, QStringLiteral("natComtribuicaoEstPIS"), QString(), TKeyField::Normal, QString(), 0};
    TStringField NatCreditoEstPIS{this, QStringLiteral("natCreditoEstPIS"), QString(), TKeyField::Normal, QString(), 0};
    TStringField CstCOFINS{this, QStringLiteral("cstCOFINS"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField PCOFINS{this, QStringLiteral("pCOFINS"), QString(), TKeyField::Normal, Currency(), 2};
    TIntegerField IdNatReceitaCOFINS{this, QStringLiteral("idNatReceitaCOFINS"), QString(), TKeyField::Normal, 0};
    TStringField NatReceitaCOFINS{this, QStringLiteral("natReceitaCOFINS"), QString(), TKeyField::Normal, QString(), 0};
    TStringField NatComtribuicaoEstCOFINS{
        this, QStringLiteral("natComtribuicaoEstCOFINS"), QString(), TKeyField::Normal, QString(), 0};
    TStringField NatCreditoEstCOFINS{
        this, QStringLiteral("natCreditoEstCOFINS"), QString(), TKeyField::Normal, QString(), 0};
    TIntegerField QtdeDiasVenc{this, QStringLiteral("qtdeDiasVenc"), QString(), TKeyField::Normal, 0};
    TStringField CargaBalanca{this, QStringLiteral("cargaBalanca"), QString(), TKeyField::Normal, QString(), 0};
    TCurrencyField ValCompra{this, QStringLiteral("valCompra"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PDescontoComp{this, QStringLiteral("pDescontoComp"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PImpCompra{this, QStringLiteral("pImpCompra"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PImpVenda{this, QStringLiteral("pImpVenda"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PFrete{this, QStringLiteral("pFrete"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PSeguro{this, QStringLiteral("pSeguro"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField POutrDesp{this, QStringLiteral("pOutrDesp"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValAquisicao{this, QStringLiteral("valAquisicao"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PComissao{this, QStringLiteral("pComissao"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PCusto{this, QStringLiteral("pCusto"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField Custo{this, QStringLiteral("custo"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PLucro{this, QStringLiteral("pLucro"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValVenda{this, QStringLiteral("valVenda"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField ControleNumSerie{this, QStringLiteral("controleNumSerie"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Automatico{this, QStringLiteral("automatico"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Comb_cProdANP{this, QStringLiteral("comb_cProdANP"), QString(), TKeyField::Normal, QString(), 0};
    TStringField Comb_CODIF{this, QStringLiteral("comb_CODIF"), QString(), TKeyField::Normal, QString(), 0};
    // Rendered as its bare number, read back only from a number.
    TEnumField<TTipoProd> TipoProd{
        this, QStringLiteral("tipoProd"), QString(), TKeyField::Normal, TTipoProd::Sem, 0, TTipoProdNomes()};

    QString GetTableName() const override;
    std::unique_ptr<TDto> Create() const override;
};
