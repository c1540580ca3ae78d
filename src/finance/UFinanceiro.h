// The accounts engine's launcher of receivables and payables (one account or a series of
// instalments, with its cash-book rows, payment from the customer's credit, the seller's
// commission and the card company's fee), and the sale-price and instalment calculators.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TDM1;
class TListaTipoPg;

// Writes new accounts through the data module's shared datasets zqContas, zqLivroCaixa and
// zqComissoes, inside the caller's transaction: it never commits nor rolls back. A dataset it
// finds closed it opens without rows and closes again when the launch ends, also on failure.
// Every failure is raised as core's Exception "TContas.Lancar\r" + the cause, so that the
// caller can roll the whole operation back.
class TLancamento
{
public:
    // Loads the payment types and the commission mode on the data module's connection
    // (nullptr: the program's data module).
    explicit TLancamento(TDM1 *aDM = nullptr);
    ~TLancamento();
    TLancamento(const TLancamento &) = delete;
    TLancamento &operator=(const TLancamento &) = delete;

    // One account with that status; with aCredito it is paid from the customer's credit.
    // Afterwards IdConta holds the new account's id. True on success; raises otherwise.
    bool Lancar(TStatusConta aStatus, bool aCredito);
    // QtdeParcelas open accounts numbered from 1, the first due on DataBase (one interval later
    // with IncrementarPrimeiro), each further one an interval after the one before. An interval
    // of n days moves n div 30 calendar months (a day the month lacks becomes its last day,
    // and stays so for the following ones) and n mod 30 days; 0 counts as 30.
    bool LancarParcelas(const QDateTime &DataBase, int intervalo, bool IncrementarPrimeiro);
    // One interval per instalment; intervalos holds at least QtdeParcelas entries.
    bool LancarParcelas(const QDateTime &DataBase, const QList<int> &intervalos, bool IncrementarPrimeiro);
    // As the form above, instalment i of valores[i - 1] instead of Valor (Valor is left at the
    // last one's); valores holds at least QtdeParcelas entries.
    bool LancarParcelas(const QDateTime &DataBase, const QList<int> &intervalos, const QList<Currency> &valores,
                        bool IncrementarPrimeiro);
    // Forgets the accounts launched so far (QtdeContasCriadas, IdContasCriaDAS).
    void LimparContador();
    QString GetIdContasCriaDAS() const;
    int GetQtdeContasCriadas() const;

    const QString &Historico() const { return FHistorico; }
    void SetHistorico(const QString &aValue) { FHistorico = aValue; }
    Currency Valor() const { return FValor; }
    void SetValor(Currency aValue) { FValor = aValue; }
    // The id of the account the last launch wrote.
    qint64 IdConta() const { return FIdConta; }
    // An invalid or zero date-time launches now.
    const QDateTime &DtLancamento() const { return FDtLancamento; }
    void SetDtLancamento(const QDateTime &aValue) { FDtLancamento = aValue; }
    int QtdeParcelas() const { return FQtdeParcelas; }
    void SetQtdeParcelas(int aValue) { FQtdeParcelas = aValue; }
    qint64 IdOrigem() const { return FIdOrigem; }
    void SetIdOrigem(qint64 aValue) { FIdOrigem = aValue; }
    // Not used by the launch: the status is an argument of Lancar.
    const QString &Status() const { return FStatus; }
    void SetStatus(const QString &aValue) { FStatus = aValue; }
    qint32 IdPessoa() const { return FIdPessoa; }
    void SetIdPessoa(qint32 aValue) { FIdPessoa = aValue; }
    const QString &CodContasCaixa() const { return FCodContasCaixa; }
    void SetCodContasCaixa(const QString &aValue) { FCodContasCaixa = aValue; }
    // An invalid or zero date falls due today.
    const QDate &DtVencimento() const { return FDtVencimento; }
    void SetDtVencimento(const QDate &aValue) { FDtVencimento = aValue; }
    const QString &CodTipoPg() const { return FCodTipoPg; }
    void SetCodTipoPg(const QString &aValue) { FCodTipoPg = aValue; }
    TTipoConta Tipo() const { return FTipo; }
    void SetTipo(TTipoConta aValue) { FTipo = aValue; }
    TTipoOrigem Origem() const { return FOrigem; }
    void SetOrigem(TTipoOrigem aValue) { FOrigem = aValue; }
    int Parcela() const { return FParcela; }
    void SetParcela(int aValue) { FParcela = aValue; }
    // Written only for an account launched as settled.
    Currency ValDesconto() const { return FDesconto; }
    void SetValDesconto(Currency aValue) { FDesconto = aValue; }
    Currency ValMulta() const { return FMulta; }
    void SetValMulta(Currency aValue) { FMulta = aValue; }
    Currency ValJuros() const { return FJuros; }
    void SetValJuros(Currency aValue) { FJuros = aValue; }
    qint32 IdOperador() const { return FIdOperador; }
    void SetIdOperador(qint32 aValue) { FIdOperador = aValue; }
    // The seller's commission on the account; 0 for none.
    Currency ValorComissao() const { return FValorComissao; }
    void SetValorComissao(Currency aValue) { FValorComissao = aValue; }
    qint32 IdVendedor() const { return FIdVendedor; }
    void SetIdVendedor(qint32 aValue) { FIdVendedor = aValue; }
    qint32 IdCaixa() const { return FIdCaixa; }
    void SetIdCaixa(qint32 aValue) { FIdCaixa = aValue; }
    // Above 0: the day of the month the account falls due (the month's last day when it has
    // fewer days).
    int DiaVencimento() const { return FDiaVencimento; }
    void SetDiaVencimento(int aValue) { FDiaVencimento = aValue; }
    // What the card company keeps of the instalment (valTaxa).
    Currency ValTaxa() const { return FTaxa; }
    void SetValTaxa(Currency aValue) { FTaxa = aValue; }
    // Card data, each written when not empty (cut to its column).
    const QString &NumeroAutorizacaoRede() const { return FNumeroAutorizacaoRede; }
    void SetNumeroAutorizacaoRede(const QString &aValue) { FNumeroAutorizacaoRede = aValue; }
    const QString &CNPJRedeAdquirente() const { return FCNPJRedeAdquirente; }
    void SetCNPJRedeAdquirente(const QString &aValue) { FCNPJRedeAdquirente = aValue; }
    const QString &NumeroControle() const { return FNumeroControle; }
    void SetNumeroControle(const QString &aValue) { FNumeroControle = aValue; }
    const QString &BinCartao() const { return FBinCartao; }
    void SetBinCartao(const QString &aValue) { FBinCartao = aValue; }
    const QString &InstituicaoFinanceira() const { return FInstituicaoFinanceira; }
    void SetInstituicaoFinanceira(const QString &aValue) { FInstituicaoFinanceira = aValue; }
    const QString &IdFila() const { return FIdFila; }
    void SetIdFila(const QString &aValue) { FIdFila = aValue; }
    const QString &DonoCartao() const { return FDonoCartao; }
    void SetDonoCartao(const QString &aValue) { FDonoCartao = aValue; }
    const QString &DataExpiracao() const { return FDataExpiracao; }
    void SetDataExpiracao(const QString &aValue) { FDataExpiracao = aValue; }
    const QString &UltimosQuatroDigitos() const { return FUltimosQuatroDigitos; }
    void SetUltimosQuatroDigitos(const QString &aValue) { FUltimosQuatroDigitos = aValue; }
    // 1 TEF, 2 POS; written when above 0.
    int TipoIntegracao() const { return FTipoIntegracao; }
    void SetTipoIntegracao(int aValue) { FTipoIntegracao = aValue; }
    // The card brand; written when above 0.
    int CodigoBandeira() const { return FCodigoBandeira; }
    void SetCodigoBandeira(int aValue) { FCodigoBandeira = aValue; }
    // The cash-chart account of the card-fee payable; without it no fee payable is written.
    const QString &CodContasCaixaTaxa() const { return FCodContasCaixaTaxa; }
    void SetCodContasCaixaTaxa(const QString &aValue) { FCodContasCaixaTaxa = aValue; }
    // Written when above 0.
    int IdCentroCusto() const { return FIdCentroCusto; }
    void SetIdCentroCusto(int aValue) { FIdCentroCusto = aValue; }
    int QtdeContasCriadas() const { return GetQtdeContasCriadas(); }
    // The ids launched since creation or LimparContador, in order, joined by "," without blanks.
    QString IdContasCriaDAS() const { return GetIdContasCriaDAS(); }

private:
    void lancar(TStatusConta aStatus, bool aCredito);

    TDM1 *m_dm;
    std::unique_ptr<TListaTipoPg> ListaTipoPg;
    QStringList slIdContas;
    bool bComissaoParcelaUnica = false;

    QString FHistorico;
    Currency FValor;
    qint64 FIdConta = 0;
    QDateTime FDtLancamento;
    int FQtdeParcelas = 0;
    qint64 FIdOrigem = 0;
    QString FStatus;
    qint32 FIdPessoa = 0;
    QString FCodContasCaixa;
    QDate FDtVencimento;
    QString FCodTipoPg;
    TTipoConta FTipo = tcCredito;
    TTipoOrigem FOrigem = toSem;
    int FParcela = 0;
    Currency FDesconto;
    Currency FMulta;
    Currency FJuros;
    qint32 FIdOperador = 0;
    Currency FValorComissao;
    qint32 FIdVendedor = 0;
    qint32 FIdCaixa = 0;
    int FDiaVencimento = 0;
    Currency FTaxa;
    QString FNumeroAutorizacaoRede;
    QString FCNPJRedeAdquirente;
    QString FNumeroControle;
    QString FBinCartao;
    QString FInstituicaoFinanceira;
    QString FIdFila;
    QString FDonoCartao;
    QString FDataExpiracao;
    QString FUltimosQuatroDigitos;
    int FTipoIntegracao = 0;
    int FCodigoBandeira = 0;
    QString FCodContasCaixaTaxa;
    int FIdCentroCusto = 0;
};

// A product's sale price from its purchase price and cost percentages, or the profit percentage
// from a given sale price. Percentages are held as their number of percent (12.5 for 12.5%).
// A percentage of an amount is computed exactly and rounded by the ABNT rule. A calculation
// that would divide by zero (percentages inside the price at 100 or more, no acquisition value
// to relate the profit to) changes nothing and leaves Calculado false.
class TCalculaPrecoVenda
{
public:
    // Cost and profit on the acquisition value, sale taxes and commission inside the price
    // (amounts to three decimals, the purchase taxes to two).
    void CalculoEspecial();
    // Sale taxes, cost and profit inside the price, amounts to two decimals; IPI is not used.
    void CalculoFiscal();
    // The profit (LucroVal, LucroPer) that PrecoVenda leaves; may be negative.
    void CalculoInverso();
    // Whether the last calculation could be made; false before the first.
    bool Calculado() const { return FCalculado; }

    Currency PrecoCompra() const { return FPrecoCompra; }
    void SetPrecoCompra(Currency aValue) { FPrecoCompra = aValue; }
    Currency DescontoPer() const { return FDescontoPer; }
    void SetDescontoPer(Currency aValue) { FDescontoPer = aValue; }
    Currency DescontoVal() const { return FDescontoVal; }
    Currency ImpCompraPer() const { return FImpCompraPer; }
    void SetImpCompraPer(Currency aValue) { FImpCompraPer = aValue; }
    Currency ImpCompraVal() const { return FImpCompraVal; }
    Currency FretePer() const { return FFretePer; }
    void SetFretePer(Currency aValue) { FFretePer = aValue; }
    Currency FreteVal() const { return FFreteVal; }
    Currency SeguroPer() const { return FSeguroPer; }
    void SetSeguroPer(Currency aValue) { FSeguroPer = aValue; }
    Currency SeguroVal() const { return FSeguroVal; }
    Currency OutrasDespPer() const { return FOutrasDespPer; }
    void SetOutrasDespPer(Currency aValue) { FOutrasDespPer = aValue; }
    Currency OutrasDespVal() const { return FOutrasDespVal; }
    Currency IPIPer() const { return FIPIPer; }
    void SetIPIPer(Currency aValue) { FIPIPer = aValue; }
    Currency IPIVal() const { return FIPIVal; }
    Currency ValorAquisicao() const { return FValorAquisicao; }
    Currency ImpVendaPer() const { return FImpVendaPer; }
    void SetImpVendaPer(Currency aValue) { FImpVendaPer = aValue; }
    Currency ImpVendaVal() const { return FImpVendaVal; }
    Currency CustoPer() const { return FCustoPer; }
    void SetCustoPer(Currency aValue) { FCustoPer = aValue; }
    Currency CustoVal() const { return FCustoVal; }
    Currency ComissaoPer() const { return FComissaoPer; }
    void SetComissaoPer(Currency aValue) { FComissaoPer = aValue; }
    Currency ComissaoVal() const { return FComissaoVal; }
    Currency LucroPer() const { return FLucroPer; }
    void SetLucroPer(Currency aValue) { FLucroPer = aValue; }
    Currency LucroVal() const { return FLucroVal; }
    Currency PrecoVenda() const { return FPrecoVenda; }
    void SetPrecoVenda(Currency aValue) { FPrecoVenda = aValue; }

private:
    // The purchase side: the purchase price's percentages (IPI only when it counts), the
    // acquisition value and its purchase taxes, added to it.
    struct TCompra
    {
        Currency desconto, frete, seguro, outras, ipi, impCompra, aquisicao;
    };
    TCompra Compra(int decimais, bool comIPI) const;
    void GuardarCompra(const TCompra &aCompra);

    Currency FPrecoCompra;
    Currency FDescontoPer, FDescontoVal;
    Currency FImpCompraPer, FImpCompraVal;
    Currency FFretePer, FFreteVal;
    Currency FSeguroPer, FSeguroVal;
    Currency FOutrasDespPer, FOutrasDespVal;
    Currency FIPIPer, FIPIVal;
    Currency FValorAquisicao;
    Currency FImpVendaPer, FImpVendaVal;
    Currency FCustoPer, FCustoVal;
    Currency FComissaoPer, FComissaoVal;
    Currency FLucroPer, FLucroVal;
    Currency FPrecoVenda;
    bool FCalculado = false;
};

// An instalment plan with compound interest: every instalment of the same value, no instalment
// taking up a rounding difference.
class TCalcularParcelamento
{
public:
    // Sets Entrada (the effective down payment), CapitalParcelado, ValJuros, Parcela and
    // Montante. A negative Quantidade, or a factor too large to hold, changes nothing and
    // leaves Calculado false.
    void CalcularComJurosComposto();
    // Whether the last calculation could be made; false before the first.
    bool Calculado() const { return FCalculado; }

    // The amount to pay before the down payment.
    Currency Capital() const { return FCapital; }
    void SetCapital(Currency aValue) { FCapital = aValue; }
    // The down payment: 0 without ComEntrada, at most Capital.
    Currency Entrada() const { return FEntrada; }
    void SetEntrada(Currency aValue) { FEntrada = aValue; }
    bool ComEntrada() const { return FComEntrada; }
    void SetComEntrada(bool aValue) { FComEntrada = aValue; }
    int Quantidade() const { return FQuantidade; }
    void SetQuantidade(int aValue) { FQuantidade = aValue; }
    // Percent per instalment period.
    Currency PerJuros() const { return FPerJuros; }
    void SetPerJuros(Currency aValue) { FPerJuros = aValue; }
    // The amount financed in instalments, interest included.
    Currency CapitalParcelado() const { return FCapitalParcelado; }
    Currency ValJuros() const { return FValJuros; }
    Currency Parcela() const { return FParcela; }
    // The total to pay, down payment included.
    Currency Montante() const { return FMontante; }

private:
    Currency FCapital;
    Currency FEntrada;
    bool FComEntrada = false;
    int FQuantidade = 0;
    Currency FPerJuros;
    Currency FCapitalParcelado;
    Currency FValJuros;
    Currency FParcela;
    Currency FMontante;
    bool FCalculado = false;
};
