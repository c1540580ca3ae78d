// The accounts engine: the launcher of receivables and payables (one account or a series of
// instalments, with its cash-book rows, payment from the customer's credit, the seller's
// commission and the card company's fee), their write-off, reversal and cancellation, the
// lookups and totals of the cash and account screens, and the sale-price and instalment
// calculators.
#pragma once

#include "core/Currency.h"
#include "core/UConstantes.h"
#include "shell/ListaContasCaixa.h"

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
// A series of instalments finding zqContas (and zqComissoes) closed writes the same rows
// without them: its keys in one call, each table's rows in multi-row inserts.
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
    // The series of open instalments written a table at a time (false, nothing written, when a
    // shared dataset it writes through is open: the series then goes through the datasets).
    bool lancarParcelasEmLote(const QDateTime &DataBase, const QList<int> &intervalos, const QList<Currency> &valores,
                              bool IncrementarPrimeiro);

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

// Settles one account: discount for paying early, fine and interest for paying late, the
// settled amount with its cash-book rows (and the credit-ledger row when paid from the
// customer's credit), and the unpaid rest as a new open instalment. Writes through zqContas
// and zqLivroCaixa in the caller's transaction and never commits; a dataset it finds closed it
// closes again, also on failure. Failures are raised as "TContas.Baixar\r" + the cause.
class TBaixa
{
public:
    explicit TBaixa(TDM1 *aDM = nullptr);
    TBaixa(const TBaixa &) = delete;
    TBaixa &operator=(const TBaixa &) = delete;

    // Zero, empty or false in every property; the remainder's id stays.
    void Clear();
    // Whole days from the due date to the settlement (Atraso: days late) or from the
    // settlement to the due date (days early), times of day left out; may be negative.
    int GetDiasParaPgto(bool Atraso) const;
    // PerDesconto percent of Valor for each day early, when the days early exceed DiasDesconto.
    Currency GetDesconto();
    // PerJuros percent of Valor for each day late, when the days late exceed DesconciderarDias.
    Currency GetJuros();
    // PerMulta percent of Valor once, when the days late exceed DesconciderarDias.
    Currency GetMulta();
    // Settles IdConta. An open zqContas that holds the account is moved onto it (and shows the
    // settling); one that does not (another screen's filter) is left alone and the account is
    // read by its key into the write-off's own dataset. A rest left unpaid becomes a new
    // instalment when ForcarNovaParcela or the setting contas/NovaParcela says so, otherwise
    // when the user answers Yes. With Credito the amount is paid from the customer's credit.
    // False (after a message) when the account is not found. True when settled, and also when
    // the account was already settled: then nothing is written and ContaJaBaixada() is true.
    // A cancelled account is refused with an error.
    bool Baixar(bool localizarConta, bool ForcarNovaParcela, bool Credito);
    // The id of the remainder instalment that the last write-off making one created.
    qint64 GetIdContaResto() const { return FIdContaResto; }
    // Whether the last Baixar found the account settled already (and so wrote nothing).
    bool ContaJaBaixada() const { return FContaJaBaixada; }

    qint64 IdConta = 0;
    // The amount the percentages apply to.
    Currency Valor;
    QDateTime DtBaixa;
    // The due date the days are counted from; when valid, also the remainder's due date.
    QDate DtVencimento;
    Currency PerDesconto;
    qint16 DiasDesconto = 0;
    Currency PerMulta;
    Currency PerJuros;
    qint16 DesconciderarDias = 0;
    // The amounts of discount, fine and interest: computed by the getters (four decimals) or set.
    Currency ValDesconto;
    Currency ValMulta;
    Currency ValJuros;
    // The amount received or paid.
    Currency ValBaixa;
    QString CodTipoPg;
    // Written when not empty.
    QString CodContasCaixa;
    qint32 IdOperador = 0;
    qint32 IdCaixa = 0;
    // Empty: the account's own history.
    QString Historico;
    // A payment from credit (`Credito`) that the customer's balance must cover: the balance is
    // read again with the customer's row locked until the commit, and a payment above it is
    // refused, so two cashiers never spend one credit twice. Kept by Clear.
    bool ConferirSaldo = false;

private:
    void baixar(bool localizarConta, bool ForcarNovaParcela, bool Credito, bool &resultado);

    TDM1 *m_dm;
    qint64 FIdContaResto = 0;
    bool FContaJaBaixada = false;
};

// Reverses a settled account: it is open again, the cash book gets the opposite row, a payment
// from the customer's credit gives the credit back, and the open remainders of its partial
// settlement are deleted. Writes in the caller's transaction and never commits; failures are
// raised as "TContas.Estornar\r" + the cause.
class TEstorno
{
public:
    explicit TEstorno(TDM1 *aDM = nullptr);

    // True when the reversal was written; false after a message when the account is not
    // settled, not found, or has a settled remainder.
    bool Estornar();

    qint64 IdConta = 0;
    // Kept in motivoExtorno (cut to its 50 characters).
    QString Motivo;
    QDateTime DtEstorno;
    qint32 IdOperador = 0;
    // The register and cash-chart account of the cash-book rows.
    qint32 IdCaixa = 0;
    QString CodContasCaixa;

private:
    bool estornar();

    TDM1 *m_dm;
};

// Cancels one account with a reason (cut to its 50 characters), in the caller's transaction.
// Without a logged-in operator it shows an error and writes nothing (false). It does not look
// at the account's status: callers cancel open accounts only. Failures are raised as
// "Erro ao Cancelar Conta\r" + the cause.
bool CancelarConta(const QString &Motivo, qint64 IdConta);
// Cancels every account of one origin document. Settled accounts are listed with ListarBaixadas,
// otherwise reversed first (with the setting InfoGeral/codContaCaixaEstorno, on this
// workstation's register); one whose reversal is refused stays settled and is listed. Accounts
// already cancelled are left as they are. The list is shown and the result is false when it
// names an account; true otherwise. Without a register, the setting or a logged-in operator it
// raises before writing anything; failures are raised as "Erro ao Cancelar Conta\r" + the cause.
bool CancelarContasPorOrigem(TTipoOrigem Origem, bool ListarBaixadas, qint64 IdOrigem);

// Lookups and totals for combos and cash screens, each read on the data module's connection
// with its own query; database errors reach the caller.
//
// Items of the lists are coded: "[" + code + "]  " + description.
// A register set is the text of register ids joined by ", " ("1, 3, 5"), as the head item of
// the register list carries it; empty means every register; anything but whole numbers is
// refused with an error. A payment type is a code, empty for all. A person is an id as text,
// empty (or below 1) for all persons. A date-time that is not valid, or not after the zero date,
// counts as not given.

// The registers the operator may use, the highest id first, headed by "[ids ascending] Geral"
// when there are several; with no operator every register, headed by "- Geral".
QStringList GetListaCaixas(const QString &idOperador);
// GetListaContasCaixa (launch kind, transfer filter): shell/ListaContasCaixa.h, shared with the
// settings tabs.
// Every payment type, by code.
QStringList GetListaTipoPg();

// The cash book's entries of one kind ("C", "D") between two moments (no bounds unless both are
// given), transfers left out unless asked; an entry without a cash account is no transfer.
Currency GetTotalLivroCaixaPeriodo(const QString &aTipo, const QString &aCaixas, const QString &aCodTipoPg,
                                   const QDateTime &aInicio, const QDateTime &aFim, bool aComTransferencias);
// The entries of one kind before a moment, transfers included.
Currency GetTotalLivroCaixaAnterior(const QString &aTipo, const QString &aCaixas, const QString &aCodTipoPg,
                                    const QDateTime &aData);
Currency GetCreditosPeriodo(const QString &aCaixas, const QString &aCodTipoPg, bool aComTransferencias,
                            const QDateTime &aInicio, const QDateTime &aFim);
Currency GetDebitosPeriodo(const QString &aCaixas, const QString &aCodTipoPg, bool aComTransferencias,
                           const QDateTime &aInicio, const QDateTime &aFim);
Currency GetCreditosAnteriores(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aData);
Currency GetDebitosAnteriores(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aData);
// Credits minus debits before the moment: the opening balance.
Currency GetSaldoAnterior(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aData);
// Credits minus debits of the period, transfers included.
Currency GetSaldoPeriodo(const QString &aCaixas, const QString &aCodTipoPg, const QDateTime &aInicio,
                         const QDateTime &aFim);

// The customer's credit balance read with the customer's row locked until the caller's
// transaction ends: a second payment from the same credit waits there and then sees what the
// first one used. Raises when the customer does not exist.
Currency SaldoCreditoTravado(TConexao &conexao, qint32 idPessoa);
// The refusal of a payment from credit larger than the balance left.
QString MensagemSaldoCredito(Currency saldo);

// Open accounts of one kind falling due from the later of today and the start up to the end.
Currency GetTotalContasAVencer(const QString &aTipo, const QString &aIdPessoa, const QString &aCodTipoPg,
                               const QDateTime &aInicio, const QDateTime &aFim);
// Open accounts of one kind overdue: with both dates, due before today, or with aNoPeriodo due
// between the start and the end (cut back to yesterday). With the setting
// contas/MultaJurosRelatorios each counts with its fine and interest once its grace days are over.
Currency GetTotalContasVencidas(const QString &aTipo, const QString &aIdPessoa, const QString &aCodTipoPg,
                                const QDateTime &aInicio, const QDateTime &aFim, bool aNoPeriodo);
// What was received or paid (valBaixa) on accounts of one kind settled from the start day's
// 00:00:00 to the end day's 23:59:59.
Currency GetTotalContasPagas(const QString &aTipo, const QString &aIdPessoa, const QString &aCodTipoPg,
                             const QDateTime &aInicio, const QDateTime &aFim);
Currency GetTotalReceberAVencer(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                                const QDateTime &aFim);
Currency GetTotalReceberVencido(const QString &aIdPessoa, const QString &aCodTipoPg, bool aNoPeriodo,
                                const QDateTime &aInicio, const QDateTime &aFim);
Currency GetTotalRecebido(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                          const QDateTime &aFim);
Currency GetTotalPagarAVencer(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                              const QDateTime &aFim);
Currency GetTotalPagarVencido(const QString &aIdPessoa, const QString &aCodTipoPg, bool aNoPeriodo,
                              const QDateTime &aInicio, const QDateTime &aFim);
Currency GetTotalPago(const QString &aIdPessoa, const QString &aCodTipoPg, const QDateTime &aInicio,
                      const QDateTime &aFim);

// Whether the person's open accounts (receivable or payable) due before today add up to more
// than zero.
bool TemContasVencidas(qint32 aIdPessoa);
// The person's credit limit minus all their open accounts; 999999999.00 when the limit is 0
// (no limit), also for a person who does not exist.
Currency GetLimiteDisponivel(qint32 aIdPessoa);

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
