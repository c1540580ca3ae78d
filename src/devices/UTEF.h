// The card-payment (TEF) client as the counter sale drives it: the transaction request, the
// card data for the fiscal documents, the approved transactions not yet confirmed with the
// file that keeps them across a crash, and the abstract client that the DPOS and SiTef
// clients implement.
#pragma once

#include "core/Currency.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class TConexao;

enum TTipoTransacao { ttCredito, ttDebito, ttVoucher, ttPrivateLabel };
// In a namespace of its own: the NF-e emitter has an operation enumeration of the same name, and
// screens of the counter sale include both.
namespace UTEF {
// Single payment, instalments financed by the card administrator, by the store, instalment
// debit, post-dated debit.
enum TTipoOperacao { toAV, toFA, toFL, toPA, toPD };
} // namespace UTEF
// Which receipt GetImpressao gives: a sale's, the last reprint's, the last cancellation's.
enum TTipoImpressao { tiVenda, tiReimpressao, tiCancelamento };

// The payment-mode code the DPOS driver takes: "AV", "FA", "FL", "PC" (toPA), "PD".
QString CodigoOperacaoDPOS(UTEF::TTipoOperacao tipo);

struct TTransacao
{
    QString NomeFormaPG;
    TTipoTransacao Tipo = ttCredito;
    Currency Valor;
    int COO = 0;
    UTEF::TTipoOperacao TipoOperacao = UTEF::toAV;
    int NumeroParcelas = 1;
    Currency ValorParcelas;
    Currency ValorTaxaServicos;
    QDateTime Data; // of a post-dated payment
};

// Card data of the last approved transaction, for the card group of the NFC-e and the CF-e.
struct TDadosNFCe
{
    QString CNPJ;
    int Bandeira = 99; // NFC-e card-brand code 1 to 9, 99 for any other
    QString NumeroAutorizacao;
    QString BinCartao;
    QString InstituicaoFinanceira;
    QString DonoCartao;
    QString DataExpiracao; // month "/" two-digit year
    QString UltimosQuatroDigitos;
};

// A four-digit expiry as "MM/AA": halves swapped when the first pair is the greater number;
// an empty text gives "00/00"; a text of another length (or not digits) stays as it is.
QString FormatarDataExpiracao(const QString &quatroDigitos);
// The values the fiscal documents take when the client gave none: BIN "000000", network and
// holder "Indefinida", last digits "0000", and the expiry rule above.
void CompletarDadosNFCe(TDadosNFCe &dados);

// Writes a TEF client's failure to the error log, each distinct text once per log file; a log that
// cannot be written is let go. Callers never pass card numbers, receipts or holder names.
void RegistrarFalhaTEF(const QString &texto);

// One approved transaction not yet confirmed.
class TTransacaoEfetuada
{
public:
    Currency ValorOperacao() const { return fValorOperacao; }
    void SetValorOperacao(Currency v) { fValorOperacao = v; }
    int QtdeParcelas() const { return fQtdeParcelas; }
    void SetQtdeParcelas(int v) { fQtdeParcelas = v; }
    QString NumeroControle() const { return fNumControle; }
    void SetNumeroControle(const QString &v) { fNumControle = v; }
    QString FormaPgto() const { return fFormaPgto; }
    void SetFormaPgto(const QString &v) { fFormaPgto = v; }
    bool ImpressoCCD() const { return fImpressoCCD; }
    void SetImpressoCCD(bool v) { fImpressoCCD = v; }
    int COO() const { return fCOO; }
    void SetCOO(int v) { fCOO = v; }
    TTipoTransacao Tipo() const { return fTipo; }
    void SetTipo(TTipoTransacao v) { fTipo = v; }
    QStringList &Comprovante2Via() { return fComprovante2Via; }
    const QStringList &Comprovante2Via() const { return fComprovante2Via; }
    QStringList &Comprovante1Via() { return fComprovante1Via; }
    const QStringList &Comprovante1Via() const { return fComprovante1Via; }
    // The sale it paid, once that sale is stored (0 before): after a restart the transaction is
    // confirmed only when this sale was committed with it.
    qint64 IdVenda() const { return fIdVenda; }
    void SetIdVenda(qint64 v) { fIdVenda = v; }
    // The document the card client filed it under (the SiTef client's coupon, date yyyyMMdd and
    // time hhmmss), by which it is confirmed or undone after a restart; empty for the DPOS client.
    QString CupomFiscal() const { return fCupomFiscal; }
    QString DataFiscal() const { return fDataFiscal; }
    QString HoraFiscal() const { return fHoraFiscal; }
    void SetDocumento(const QString &cupom, const QString &data, const QString &hora)
    {
        fCupomFiscal = cupom;
        fDataFiscal = data;
        fHoraFiscal = hora;
    }

private:
    Currency fValorOperacao; // charged less the network's discount
    int fQtdeParcelas = 0;
    QString fNumControle;
    QString fFormaPgto;
    bool fImpressoCCD = false; // receipt printed and transaction confirmed
    int fCOO = 0;
    TTipoTransacao fTipo = ttCredito;
    QStringList fComprovante2Via; // store copy
    QStringList fComprovante1Via;
    qint64 fIdVenda = 0;
    QString fCupomFiscal;
    QString fDataFiscal;
    QString fHoraFiscal;
};

// The approved transactions in the order of approval, and their file
// "ListaTransacoesEfetuadas.ini" in the program folder.
class TListaTransacoesEfetuadas
{
public:
    int Count() const { return int(m_itens.size()); }
    bool IsEmpty() const { return m_itens.empty(); }
    TTransacaoEfetuada &Items(int i) { return *m_itens.at(size_t(i)); }
    const TTransacaoEfetuada &Items(int i) const { return *m_itens.at(size_t(i)); }
    TTransacaoEfetuada &Add(std::unique_ptr<TTransacaoEfetuada> item);
    void Clear() { m_itens.clear(); }
    // Drops the transactions of that document (coupon, date, time); how many went.
    int RemoverDocumento(const QString &cupom, const QString &data, const QString &hora);

    // Empty until the first read or write.
    QString ArquivoDeDados() const { return fArquivo; }

    // Writes "QTDE" and one section per transaction, with "IdVenda", "CupomFiscal", "DataFiscal"
    // and "HoraFiscal" after the kind when they are known; sections of a longer earlier list
    // stay, "QTDE" governs. Raises when the file cannot be written.
    void GravarArquivo();
    // Appends the file's transactions to the list (it is not emptied first); a file without
    // "GERAL" or with "QTDE" 0 adds nothing.
    void LerArquivo();
    void ApagaArquivo();

private:
    void definirArquivo();

    std::vector<std::unique_ptr<TTransacaoEfetuada>> m_itens;
    QString fArquivo;
};

// Whether the sale a pending transaction paid was committed with it: a receivable of that sale
// (directly, or through its movement or service) carries the transaction's control number. False
// when the transaction names no sale; raises with the database's message when it cannot tell.
// A sale whose CF-e the SAT issued (its coupon stored on the sale) counts as committed with its
// cards too: the goods left with that coupon, and the sale is finished with it.
bool VendaGravadaComTransacao(TConexao &conexao, const TTransacaoEfetuada &transacao);
// Whether that sale cannot be decided yet: not committed with the transaction, but its CF-e was
// sent to a SAT or MF-e that has not said whether it issued the coupon. Such a card is neither
// confirmed nor undone until the sale is closed again.
bool VendaIndecisaComTransacao(TConexao &conexao, const TTransacaoEfetuada &transacao);

// Where a running transaction shows its messages: the card dialog (or the waiting window of an
// administrative operation) implements it over its labels, panels and cancel button.
class IVisorTEF
{
public:
    virtual ~IVisorTEF() = default;
    // The label's text; its panel is shown only while the text is not empty.
    virtual void MensagemOperador(const QString &texto) = 0;
    virtual void MensagemCliente(const QString &texto) = 0;
    virtual bool TemBotaoCancelar() const = 0;
    virtual bool BotaoCancelarHabilitado() const = 0;
    virtual void HabilitarBotaoCancelar(bool habilitado) = 0;
};

class ATEF : public ITefAtual
{
public:
    ATEF();
    ~ATEF() override;
    ATEF(const ATEF &) = delete;
    ATEF &operator=(const ATEF &) = delete;

    virtual void LerComprovante(QString &Texto) = 0;
    virtual bool InicializaDia() = 0;
    virtual bool FinalizaDia() = 0;
    // The owned list, not a copy.
    virtual TListaTransacoesEfetuadas &GetTransacoesEfetuadas() { return fTransacoesEfetuadas; }
    // True when approved; the transaction is then in the list and its file.
    virtual bool EfetuaTransacao(TTransacao &Transacao) = 0;
    virtual bool Confirmacao(TTipoTransacao Tipo, const QString &NumeroControle) = 0;
    // Undoes whatever was approved and not confirmed.
    virtual bool FinalizaTransacao() = 0;
    virtual bool CancelarOperacao() = 0;
    virtual Currency GetDesconto() = 0;
    virtual TDadosNFCe GetDadosNFCe() = 0;
    virtual bool CancelamentoPagamento(const QString &NumeroControle) = 0;
    virtual bool TransacaoResumoVendas(const QString &NumeroControle) = 0;
    virtual bool ConsultaParcelas(const QString &NumeroControle) = 0;
    virtual bool ReimpressaoCupom() = 0;
    virtual bool IdentificacaoAutomacaoComercial(const QString &NomeAutomacao, const QString &VersaoAutomacao) = 0;
    virtual bool TransacaoResgatePremio(int COO, const QString &NumeroControle) = 0;
    // The receipt lines chosen by TipoImpressao.
    virtual QStringList GetImpressao(const QString &NumeroControle) = 0;
    virtual bool AguardandoPinpad() = 0;

    // The shell's day end at program close.
    void FinalizarDia() override { FinalizaDia(); }

    // At start-up, after the file is read: ends what a run that stopped left pending. Each listed
    // transaction not yet confirmed whose sale `vendaGravada` says was committed is confirmed
    // (and marked so in the file); whatever else the client holds is undone. The list stays as
    // it is until the next sale drops it. A confirmation or a question that fails raises, and
    // then nothing is undone. A transaction `indecisa` names is left pending: then nothing of its
    // document (SiTef) or of the client (other clients, which undo all at once) is undone.
    virtual void RetomarPendentes(const std::function<bool(const TTransacaoEfetuada &)> &vendaGravada,
                                  const std::function<bool(const TTransacaoEfetuada &)> &indecisa = {});

    QString GetNumControle() const { return FNumeroControle; }
    void SetNumControle(const QString &valor) { FNumeroControle = valor; }
    QString NumControle() const { return FNumeroControle; }
    void SetValor(Currency aValorTotal) { ValorTotal = aValorTotal; }

    // The display of the dialog that runs the transaction; not owned, may be none.
    IVisorTEF *Visor() const { return fVisor; }
    void SetVisor(IVisorTEF *visor) { fVisor = visor; }

    // The first N characters, filled on the right with spaces to exactly N.
    static QString FormatarTexto(const QString &Texto, int N);
    // The integer's digits, cut to their first N, filled on the left with "0" to N.
    static QString FormatarInteiro(qint64 Valor, int N);
    // The amount with `Decimais` decimals without separators or symbols, cut to its first N
    // characters and filled on the left with "0" to N: 12,34 in 12 gives "000000001234".
    static QString FormatarValor(Currency Valor, int N, int Decimais);

    TTipoImpressao TipoImpressao = tiVenda;
    Currency ValorTotal;
    // Today's date, replaceable so that dated instalments can be checked on any day.
    std::function<QDate()> Hoje;

protected:
    // Lists the approved transaction under the current control number, not yet printed nor
    // confirmed, charged less the network's discount; rewrites the file and makes the sale's
    // receipt the one GetImpressao gives.
    void RegistrarTransacaoEfetuada(const TTransacao &transacao, const QStringList &via1, const QStringList &via2,
                                    Currency desconto, const QString &cupom = QString(),
                                    const QString &data = QString(), const QString &hora = QString());

    QString FNumeroControle;
    IVisorTEF *fVisor = nullptr;
    TListaTransacoesEfetuadas fTransacoesEfetuadas;
};
