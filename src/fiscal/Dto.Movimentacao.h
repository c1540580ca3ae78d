// The movement header (a row of movimentacao) as a data object of the generic table access,
// with the code enumerations of its columns and the filter of the movements' select. Its
// enumerations repeat the movement codes of core/UConstantes.h under their own member names,
// so they live in this unit's namespace.
#pragma once

#include "core/Currency.h"
#include "core/uDTO.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <memory>

namespace DtoMovimentacao {

// movimentacao.finNFe, stored as the ordinal.
enum class TFinNFe : quint8 { Sem = 0, Normal = 1, Complementar = 2, Ajuste = 3, Devolucao = 4 };
// movimentacao.modoMov, stored as the letter of TModoMovStr.
enum class TModoMov : quint8 { Sem = 0, Entrada = 1, Saida = 2 };
// movimentacao.stMov, stored as the letter of TSituacaoMovStr.
enum class TSituacaoMov : quint8 { Montando = 0, Aprovada = 1, Emitida = 2, Cancelada = 3, Rasurada = 4 };
// movimentacao.tpNota, stored as the code text of TipoNotaToStr.
enum class TTipoNota : quint8 {
    // The values count up from 0, so Ajuste is 1, NFe is 7 and CFe is 14. TipoNotaToStr casts that
    // number straight to the enumeration of core/UConstantes.h, so both lists must keep the same
    // order: a member put in the middle of one alone would shift the text of those after it.
    Sem = 0,
    Ajuste,
    Avaria,
    CF,
    CMP,
    CNF,
    NF1,
    NFe,
    NFVC,
    SUC,
    Trans,
    VB,
    Producao,
    NFCe,
    CFe
};

// Indexed by the ordinal of TModoMov: Saida is 2 and gives "S". A new member needs its letter at
// the same position and a larger array size, or ModoMovToStr throws for it.
inline constexpr std::array<const char *, 3> TModoMovStr = {"-", "E", "S"};
// Indexed by the ordinal of TSituacaoMov. A letter has a meaning only within its column: "E" is
// Emitida here but Entrada in TModoMovStr, so the two tables can't stand in for each other.
inline constexpr std::array<const char *, 5> TSituacaoMovStr = {"M", "A", "E", "C", "R"};

// Takes the members of the enumeration only; a number cast from elsewhere, such as 3, is outside
// the table and throws std::out_of_range.
QString ModoMovToStr(TModoMov aValue);
// Gives the form StMov holds, so compare that field with this result, not with the ordinal:
// Cancelada is 3 in memory and "C" in the row.
QString SituacaoMovToStr(TSituacaoMov aValue);
// The code text the column holds ("-", "AJU", ..., "NFe", ..., "CFe").
QString TipoNotaToStr(TTipoNota aValue);

// The filter of the movements' select: a date range and the four codes.
struct TFiltroMovimentacao
{
    // Both dates start null, not as today or an open range written out; isValid() tells whether an
    // end was given.
    QDate DtInicio;
    QDate DtFim;
    TFinNFe Finalidade = TFinNFe::Sem;
    TModoMov Modo = TModoMov::Sem;
    // This enumeration has no Sem member, so an untouched filter holds Montando, the same as one
    // set to it on purpose. The other three codes start at Sem, which keeps "not chosen" apart
    // from the real values.
    TSituacaoMov Situacao = TSituacaoMov::Montando;
    TTipoNota Tipo = TTipoNota::Sem;
};

// One row of movimentacao. NomeOperador is no column: the operator's display name that the
// table access's select joins in. Money and quantities are set with 2 decimals; values read
// keep the decimals the column stores.
class TMovimentacaoDto : public TDto
{
public:
    // clang-format off
    TInt64Field IdMovimentacao{this, QStringLiteral("idMovimentacao"), QStringLiteral("ID"), TKeyField::AutoInc, 0};
    // Like the other id numbers of the row, it starts at 0 rather than null, so 0 is what a
    // movement without this link shows in memory.
    TInt64Field IdVenda{this, QStringLiteral("idVenda"), QString(), TKeyField::Normal, 0};
    TInt64Field IdSolicitacao{this, QStringLiteral("idSolicitacao"), QString(), TKeyField::Normal, 0};
    TStringField UuId{this, QStringLiteral("uuId"), QString(), TKeyField::Normal, QString(), -1};
    TStringField NumFabricacao{this, QStringLiteral("numFabricacao"), QString(), TKeyField::Normal, QString(), -1};
    // The text field with a starting value of its own: "M" is the letter TSituacaoMovStr gives for
    // Montando, so a new movement begins as one still being put together. If that letter changes
    // in the table, it must change here too.
    TStringField StMov{this, QStringLiteral("stMov"), QStringLiteral("Situação"), TKeyField::Normal, QStringLiteral("M"), 3};
    // Starts as blank text, whereas TipoNotaToStr gives "-" for Sem: a row never filled in and one
    // set to Sem differ, and a comparison has to allow for both. ModoMov behaves the same way.
    TStringField TpNota{this, QStringLiteral("tpNota"), QString(), TKeyField::Normal, QString(), -1};
    TStringField ModoMov{this, QStringLiteral("modoMov"), QString(), TKeyField::Normal, QString(), -1};
    TDateField DtMovimentacao{this, QStringLiteral("dtMovimentacao"), QStringLiteral("Dt. Movim."), TKeyField::Normal, QDate()};
    // Date and time are separate fields and have to be set together. A default QTime is null,
    // which differs from midnight: QTime(0, 0) is valid, QTime() is not.
    TTimeField HrMovimentacao{this, QStringLiteral("hrMovimentacao"), QString(), TKeyField::Normal, QTime()};
    TStringField TpEmissao{this, QStringLiteral("tpEmissao"), QString(), TKeyField::Normal, QString(), -1};
    // The emission has its own date and time, apart from those of the movement, and both are null
    // until set; setting one pair leaves the other as it was.
    TDateField DtEmissao{this, QStringLiteral("dtEmissao"), QString(), TKeyField::Normal, QDate()};
    TTimeField HrEmissao{this, QStringLiteral("hrEmissao"), QString(), TKeyField::Normal, QTime()};
    TIntegerField NumNF{this, QStringLiteral("numNF"), QString(), TKeyField::Normal, 0};
    TStringField Iest{this, QStringLiteral("iest"), QString(), TKeyField::Normal, QString(), -1};
    // The person's name, documents and address are columns of this row, not joined in as the
    // operator's name is. A later change in the person's own record doesn't reach a stored
    // movement, and a new IdPessoa doesn't refresh the fields below: set them together.
    TIntegerField IdPessoa{this, QStringLiteral("idPessoa"), QString(), TKeyField::Normal, 0};
    // Text keeps the leading zeros: 01234567890 held as a number would come back as 1234567890.
    // RgIe, Cep and Telefone are text too.
    TStringField CpfCnpj{this, QStringLiteral("cpfCnpj"), QString(), TKeyField::Normal, QString(), -1};
    TStringField RgIe{this, QStringLiteral("rgIe"), QString(), TKeyField::Normal, QString(), -1};
    TStringField NomePessoa{this, QStringLiteral("nomePessoa"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Codcidade{this, QStringLiteral("codcidade"), QString(), TKeyField::Normal, QString(), -1};
    TStringField CodPais{this, QStringLiteral("codPais"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Uf{this, QStringLiteral("uf"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Cidade{this, QStringLiteral("cidade"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Bairro{this, QStringLiteral("bairro"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Logradouro{this, QStringLiteral("logradouro"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Numero{this, QStringLiteral("numero"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Complemento{this, QStringLiteral("complemento"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Cep{this, QStringLiteral("cep"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Telefone{this, QStringLiteral("telefone"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Emial{this, QStringLiteral("emial"), QString(), TKeyField::Normal, QString(), -1};
    // The totals are held as given. Nothing in this class adds up the items or checks TotalLiquido
    // against the gross, the discount and the charges, so a change in an item has to be carried
    // into the header by the code that makes it.
    TCurrencyField TotalBruto{this, QStringLiteral("totalBruto"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValAcrecimo{this, QStringLiteral("valAcrecimo"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValDesconto{this, QStringLiteral("valDesconto"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValOutrasDespesas{this, QStringLiteral("valOutrasDespesas"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValFrete{this, QStringLiteral("valFrete"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValSeguro{this, QStringLiteral("valSeguro"), QString(), TKeyField::Normal, Currency(), 2};
    // The taxes have amounts here, but only the ICMS and its substitution also have a base; the
    // rates, and the bases of PIS, COFINS and IPI, are in the items.
    TCurrencyField BcICMS{this, QStringLiteral("bcICMS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValICMS{this, QStringLiteral("valICMS"), QString(), TKeyField::Normal, Currency(), 2};
    // Text, unlike the amounts around it: it takes no part in arithmetic, and the substitution's
    // base and amount are the two fields that follow.
    TStringField SomaICMSST{this, QStringLiteral("somaICMSST"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField BcICMSST{this, QStringLiteral("bcICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValICMSST{this, QStringLiteral("valICMSST"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValPIS{this, QStringLiteral("valPIS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValCOFINS{this, QStringLiteral("valCOFINS"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValIPI{this, QStringLiteral("valIPI"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField ValII{this, QStringLiteral("valII"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField TotalLiquido{this, QStringLiteral("totalLiquido"), QString(), TKeyField::Normal, Currency(), 2};
    TIntegerField IdNatOp{this, QStringLiteral("idNatOp"), QString(), TKeyField::Normal, 0};
    TIntegerField IdAidf{this, QStringLiteral("idAidf"), QString(), TKeyField::Normal, 0};
    TStringField Especie{this, QStringLiteral("especie"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Serie{this, QStringLiteral("serie"), QString(), TKeyField::Normal, QString(), -1};
    TStringField Aidf{this, QStringLiteral("aidf"), QString(), TKeyField::Normal, QString(), -1};
    TStringField DocProprio{this, QStringLiteral("docProprio"), QString(), TKeyField::Normal, QString(), -1};
    // The access key of an NF-e has 44 digits, more than a 64-bit integer can hold, so it is text
    // and has to stay so.
    TStringField ChaveNFe{this, QStringLiteral("chaveNFe"), QString(), TKeyField::Normal, QString(), -1};
    TStringField MotivoCancelamento{this, QStringLiteral("motivoCancelamento"), QString(), TKeyField::Normal, QString(), -1};
    TIntegerField IdTransportador{this, QStringLiteral("idTransportador"), QString(), TKeyField::Normal, 0};
    // The starting 0 is a real code in the NF-e layout (freight on the sender's account; no
    // freight is 9), so a movement left unset reads as one with freight.
    TIntegerField ModFrete{this, QStringLiteral("modFrete"), QString(), TKeyField::Normal, 0};
    TIntegerField QtdeVolumes{this, QStringLiteral("qtdeVolumes"), QString(), TKeyField::Normal, 0};
    TStringField EspecieVolumes{this, QStringLiteral("especieVolumes"), QString(), TKeyField::Normal, QString(), -1};
    TStringField MarcaVolumes{this, QStringLiteral("marcaVolumes"), QString(), TKeyField::Normal, QString(), -1};
    TStringField NumeracaoVolumes{this, QStringLiteral("numeracaoVolumes"), QString(), TKeyField::Normal, QString(), -1};
    TCurrencyField PesoL{this, QStringLiteral("pesoL"), QString(), TKeyField::Normal, Currency(), 2};
    TCurrencyField PesoB{this, QStringLiteral("pesoB"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField InfAdFisco{this, QStringLiteral("infAdFisco"), QString(), TKeyField::Normal, QString(), -1};
    TStringField InfCpl{this, QStringLiteral("infCpl"), QString(), TKeyField::Normal, QString(), -1};
    // The carrier's address is stored in the row beside IdTransportador, so a new carrier needs
    // these fields set again as well.
    TStringField EnderecoTransp{this, QStringLiteral("enderecoTransp"), QString(), TKeyField::Normal, QString(), -1};
    TStringField CidadeTransp{this, QStringLiteral("cidadeTransp"), QString(), TKeyField::Normal, QString(), -1};
    TStringField UfTransp{this, QStringLiteral("ufTransp"), QString(), TKeyField::Normal, QString(), -1};
    // Unlike the other codes of the row, this one is stored as a number, the ordinal of TFinNFe:
    // Devolucao is written as 4. Renumbering that enumeration would change the meaning of the rows
    // already stored.
    TIntegerField FinNFe{this, QStringLiteral("finNFe"), QString(), TKeyField::Normal, 0};
    TStringField PlacaVeicTransp{this, QStringLiteral("placaVeicTransp"), QString(), TKeyField::Normal, QString(), -1};
    TStringField UfVeicTrans{this, QStringLiteral("ufVeicTrans"), QString(), TKeyField::Normal, QString(), -1};
    TStringField RNTC{this, QStringLiteral("rNTC"), QString(), TKeyField::Normal, QString(), -1};
    TIntegerField IdOperador{this, QStringLiteral("idOperador"), QString(), TKeyField::Normal, 0};
    // Comes from the join, so it is for display: the operator of a movement is changed through
    // IdOperador, and this name is current again after the next select.
    TStringField NomeOperador{this, QStringLiteral("NomeOperador"), QStringLiteral("Responsável"), TKeyField::ForeignField, QString(), 30};
    // The row has one number and one text for the correction letter, so a further correction takes
    // the place of the one before it here.
    TIntegerField NumCCe{this, QStringLiteral("numCCe"), QString(), TKeyField::Normal, 0};
    TStringField TextoCCe{this, QStringLiteral("textoCCe"), QString(), TKeyField::Normal, QString(), -1};
    // From here to VAFRMM comes the import declaration, one per movement; the addition and the
    // manufacturer are in the items (NAdicao, NSeqAdic, CFabricante). On a movement without import
    // the texts stay blank and the dates null.
    TStringField NDI{this, QStringLiteral("nDI"), QString(), TKeyField::Normal, QString(), -1};
    TDateField DDI{this, QStringLiteral("dDI"), QString(), TKeyField::Normal, QDate()};
    TStringField XLocDesemb{this, QStringLiteral("xLocDesemb"), QString(), TKeyField::Normal, QString(), -1};
    TStringField UFDesemb{this, QStringLiteral("uFDesemb"), QString(), TKeyField::Normal, QString(), -1};
    TDateField DDesemb{this, QStringLiteral("dDesemb"), QString(), TKeyField::Normal, QDate()};
    TStringField TpViaTransp{this, QStringLiteral("tpViaTransp"), QString(), TKeyField::Normal, QString(), -1};
    // Depends on TpViaTransp: the NF-e layout asks for this amount when the goods came by sea,
    // code 1.
    TCurrencyField VAFRMM{this, QStringLiteral("vAFRMM"), QString(), TKeyField::Normal, Currency(), 2};
    TStringField TpIntermedio{this, QStringLiteral("tpIntermedio"), QString(), TKeyField::Normal, QString(), -1};
    // clang-format on

    QString GetTableName() const override;
    // Lets code that knows only TDto make another header. The new one starts with StMov "M" and
    // the other starting values, copies nothing from this object and belongs to the caller.
    std::unique_ptr<TDto> Create() const override;
};

} // namespace DtoMovimentacao
