// A movement item (a row of itens) as a data object of the generic table access. nome and un
// are no columns: the product's name and unit that the table access's select joins in. Money
// and quantities are set with 2 decimals; values read keep the decimals the column stores.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDate>
#include <QString>
#include <memory>

// Each field is a member given its owner, its column name, a caption, its kind of key and its
// starting value; for money the last number is the decimals. TDto is built before the members, and
// the members in the order declared, so the base already exists when a field receives the pointer.
// The class only holds a row: it works out no amount and checks none against another, so whoever
// changes one value must also set those that depend on it.
class TItensDto : public TDto
{
public:
    // clang-format off
    TInt64Field IdMovimentacaoItem{this, QStringLiteral("idMovimentacaoItem"), QString(), TKeyField::AutoInc, 0};
    // Ties the item to its header, with the same name and 64-bit width as the key of
    // TMovimentacaoDto. That key is AutoInc, so its number is known only once the header is
    // inserted, and the header has to be written before its items.
    TInt64Field IdMovimentacao{this, QStringLiteral("idMovimentacao"), QString(), TKeyField::Normal, 0};
    TIntegerField IdItem{this, QStringLiteral("idItem"), QStringLiteral("Item"), TKeyField::Normal, 0};
    TIntegerField IdEstoque{this, QStringLiteral("idEstoque"), QString(), TKeyField::Normal, 0};
    TStringField Tipo{this, QStringLiteral("tipo"), QString(), TKeyField::Normal, QString(), -1};
    // The stored link to the product. The joined name and unit follow from it, so an item changes
    // product here; a new Nome alone leaves the row pointing to the old one.
    TInt64Field IdProduto{this, QStringLiteral("idProduto"), QStringLiteral("Id Prod."), TKeyField::Normal, 0};
    // ForeignField marks a value that comes from the join: a row read by a select without that
    // join has nothing to fill it with.
    TStringField Nome{this, QStringLiteral("nome"), QStringLiteral("Produto"), TKeyField::ForeignField, QString(), 50};
    TStringField Un{this, QStringLiteral("un"), QStringLiteral("UN"), TKeyField::ForeignField, QString(), 10};
    TCurrencyField Qtde{this, QStringLiteral("qtde"), QStringLiteral("Qtde."), TKeyField::Normal, Currency(), 2};
    // Reading and setting differ in precision: a stored 5.899 is read with its three decimals, but
    // the same price set through the field is held to two. Copying a value from one item to
    // another by setting it can therefore change it.
    TCurrencyField ValUn{this, QStringLiteral("valUn"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PesoLiquido{this, QStringLiteral("pesoLiquido"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PesoBruto{this, QStringLiteral("pesoBruto"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CodCfop{this, QStringLiteral("codCfop"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField ValAcrecimo{this, QStringLiteral("valAcrecimo"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValDesconto{this, QStringLiteral("valDesconto"), QString(), TKeyField::Normal, Currency(), 2};
    // Held as set, not derived: after a change of Qtde, ValUn, ValDesconto or ValAcrecimo it keeps
    // the old amount until the caller sets it again.
    TCurrencyField SubTotal{this, QStringLiteral("subTotal"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValFrete{this, QStringLiteral("valFrete"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValSeguro{this, QStringLiteral("valSeguro"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValOutrasDespesas{this, QStringLiteral("valOutrasDespesas"), QString(), TKeyField::Normal, Currency(), 2};
    // The starting 0 is a real code in the NF-e layout (national goods), so an item whose origin
    // was not filled in reads the same as one set to it.
    TIntegerField Orig{this, QStringLiteral("orig"), QString(), TKeyField::Normal, 0};
    // Text because the leading zeros of a tax code count: "00" held as an integer would come back
    // as 0. The codes of IPI, PIS and COFINS are text for the same reason.
    TStringField CstICMS{this, QStringLiteral("cstICMS"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField PRedICMS{this, QStringLiteral("pRedICMS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField BcICMS{this, QStringLiteral("bcICMS"), QString(), TKeyField::Normal, Currency(), 2};
    // A rate beside its base and its amount, three separate values: a base of 200.00 at 18 percent
    // goes with a VICMS of 36.00, and changing one moves neither of the others.
    TCurrencyField PICMS{this, QStringLiteral("pICMS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VICMS{this, QStringLiteral("vICMS"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstIPI{this, QStringLiteral("cstIPI"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField BcIPI{this, QStringLiteral("bcIPI"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PIPI{this, QStringLiteral("pIPI"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VIPI{this, QStringLiteral("vIPI"), QString(), TKeyField::Normal, Currency(), 2};
    // The import tax has a base and an amount but no rate field, so VII can't be worked out again
    // from the row alone.
    TCurrencyField BcII{this, QStringLiteral("bcII"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VDespAdu{this, QStringLiteral("vDespAdu"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VII{this, QStringLiteral("vII"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VIOF{this, QStringLiteral("vIOF"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PAgrICMSST{this, QStringLiteral("pAgrICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    // The tax substitution has its own reduction, base, rate and amount, apart from those of the
    // ICMS proper, but no code of its own: CstICMS is the one ICMS code of the item.
    TCurrencyField PRedICMSST{this, QStringLiteral("pRedICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField BcICMSST{this, QStringLiteral("bcICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMSST{this, QStringLiteral("pICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VICMSST{this, QStringLiteral("vICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstPIS{this, QStringLiteral("cstPIS"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField BcPIS{this, QStringLiteral("bcPIS"), QString(), TKeyField::Normal, Currency(), 2};
    // Two decimals suit a rate given in percent: 1.65 keeps its digits, while the same rate as the
    // fraction 0.0165 would not.
    TCurrencyField PPIS{this, QStringLiteral("pPIS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VPIS{this, QStringLiteral("vPIS"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField CstCOFINS{this, QStringLiteral("cstCOFINS"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField BcCOFINS{this, QStringLiteral("bcCOFINS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PCOFINS{this, QStringLiteral("pCOFINS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField VCOFINS{this, QStringLiteral("vCOFINS"), QString(), TKeyField::Normal, Currency(), 2};
    // For the destination state the row holds these two rates only; the base and the amounts have
    // no field here.
    TCurrencyField PFCPUFDest{this, QStringLiteral("pFCPUFDest"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PICMSUFDest{this, QStringLiteral("pICMSUFDest"), QString(), TKeyField::Normal, Currency(), 2};
    // Places the item within the import declaration, whose number and dates are in the header
    // (NDI, DDI, DDesemb): one declaration per movement, one addition per item.
    TIntegerField NAdicao{this, QStringLiteral("nAdicao"), QString(), TKeyField::Normal, 0};
    TIntegerField NSeqAdic{this, QStringLiteral("nSeqAdic"), QString(), TKeyField::Normal, 0};
    TStringField CFabricante{this, QStringLiteral("cFabricante"), QString(), TKeyField::Normal, QString(), -1};
    // The Veic_, Med_ and Comb_ groups are present in each item, whatever the product. For other
    // goods they stay at their starting values, so a 0 or a blank here doesn't show by itself that
    // the group applies.
    TIntegerField Veic_tpOperacao{this, QStringLiteral("veic_tpOperacao"), QString(), TKeyField::Normal, 0};
    TStringField Veic_chassi{this, QStringLiteral("veic_chassi"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Veic_codCor{this, QStringLiteral("veic_codCor"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Veic_descCor{this, QStringLiteral("veic_descCor"), QString(), TKeyField::Normal, QString(), -1};
    TIntegerField Veic_potencia{this, QStringLiteral("veic_potencia"), QString(), TKeyField::Normal, 0};
    TIntegerField Veic_cilindrada{this, QStringLiteral("veic_cilindrada"), QString(), TKeyField::Normal, 0};
    TStringField Veic_numSerie{this, QStringLiteral("veic_numSerie"), QString(), TKeyField::Normal, QString(), -1};
    TIntegerField Veic_tpCombustivel{this, QStringLiteral("veic_tpCombustivel"), QString(), TKeyField::Normal, 0};
    TStringField Veic_numMotor{this, QStringLiteral("veic_numMotor"), QString(), TKeyField::Normal, QString(), -1};
    // TCurrencyField serves here, and in the next field, as a number with decimals, not as money.
    TCurrencyField Veic_cmt{this, QStringLiteral("veic_cmt"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField Veic_distEntreEixos{this, QStringLiteral("veic_distEntreEixos"), QString(), TKeyField::Normal, Currency(), 2};
    // Model and manufacture years are separate because they may differ, as in a 2025 model made in
    // 2024.
    TIntegerField Veic_anoModelo{this, QStringLiteral("veic_anoModelo"), QString(), TKeyField::Normal, 0};
    TIntegerField Veic_anoFabricacao{this, QStringLiteral("veic_anoFabricacao"), QString(), TKeyField::Normal, 0};
    TStringField Veic_tpPintura{this, QStringLiteral("veic_tpPintura"), QString(), TKeyField::Normal, QString(), -1};
    TIntegerField Veic_tpVeiculo{this, QStringLiteral("veic_tpVeiculo"), QString(), TKeyField::Normal, 0};
    TIntegerField Veic_especieVeiculo{this, QStringLiteral("veic_especieVeiculo"), QString(), TKeyField::Normal, 0};
    TIntegerField Veic_codMarcaModelo{this, QStringLiteral("veic_codMarcaModelo"), QString(), TKeyField::Normal, 0};
    TIntegerField Veic_corDENETRAN{this, QStringLiteral("veic_corDENETRAN"), QString(), TKeyField::Normal, 0};
    TIntegerField Veic_lotacao{this, QStringLiteral("veic_lotacao"), QString(), TKeyField::Normal, 0};
    // One batch fits in a row, so a product taken from two batches needs two items.
    TStringField Med_nLote{this, QStringLiteral("med_nLote"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField Med_qLote{this, QStringLiteral("med_qLote"), QString(), TKeyField::Normal, Currency(), 2};
    // A default QDate is null, not some early date: test isValid() before comparing or formatting
    // it. The same goes for Med_dVal.
    TDateField Med_dFab{this, QStringLiteral("med_dFab"), QString(), TKeyField::Normal, QDate()};
    TDateField Med_dVal{this, QStringLiteral("med_dVal"), QString(), TKeyField::Normal, QDate()};
    TCurrencyField Med_vPMC{this, QStringLiteral("med_vPMC"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField InfAdicionais{this, QStringLiteral("infAdicionais"), QString(), TKeyField::Normal, QString(), -1};
    // Starts blank, so a new item states neither yes nor no; a test of this text has to allow for
    // the blank.
    TStringField Cancelado{this, QStringLiteral("cancelado"), QString(), TKeyField::Normal, QString(), -1};
    // Kept apart from Qtde, which needn't change on a return: with 10 sold and 3 returned the row
    // can hold both, and the 7 left are for the caller to work out.
    TCurrencyField QtdeDevolvida{this, QStringLiteral("qtdeDevolvida"), QString(), TKeyField::Normal, Currency(), 2};
    TIntegerField IdTanque{this, QStringLiteral("idTanque"), QString(), TKeyField::Normal, 0};
    TStringField Comb_cProdANP{this, QStringLiteral("comb_cProdANP"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Comb_CODIF{this, QStringLiteral("comb_CODIF"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField Comb_qTemp{this, QStringLiteral("comb_qTemp"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField Comb_qBCprod{this, QStringLiteral("comb_qBCprod"), QString(), TKeyField::Normal, Currency(), 2};
    // Goes with the quantity before it and the amount after it: 100.00 units at 0.10 make a
    // Comb_vCIDE of 10.00, which the caller sets.
    TCurrencyField Comb_vAliqProd{this, QStringLiteral("comb_vAliqProd"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField Comb_vCIDE{this, QStringLiteral("comb_vCIDE"), QString(), TKeyField::Normal, Currency(), 2};
    // clang-format on

    QString GetTableName() const override;
    // The new item has its fields at their starting values and takes nothing from this object; the
    // caller owns it.
    std::unique_ptr<TDto> Create() const override;
};
