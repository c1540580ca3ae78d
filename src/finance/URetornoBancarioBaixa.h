// The write-off by bank return: a return file checked against the shop's own bank accounts and
// company, its titles matched to their accounts with a state each and the totals, and the run
// that settles the open ones through the write-off engine, books what a title paid above its
// amount as the customer's credit, and books the bank's charges of the file as one cash-book
// debit, once per file by the file's record (retornos_bancarios). Writes in the caller's
// transaction and never commits: after a failure the caller rolls back and lists again, so that
// no row keeps a state the database does not have.
#pragma once

#include "core/Currency.h"
#include "finance/URetornoBancario.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class TDM1;
class TConexao;

// One row of the grid.
struct TLinhaRetorno
{
    qint64 IdConta = 0; // 0: no account has the title's number
    int Index = 0;      // the title's place in the file's list (every title counted)
    QString Status;
    qint32 IdPessoa = 0;
    QString NomePessoa;
    QString Parcela; // "002 / 010"
    QDate DtVencimento;
    QDate DtBaixa; // the title's credit date
    Currency Valor;
    Currency Desconto;
    Currency MoraJuros; // interest, fine and other credits
    Currency Multa;     // the part of MoraJuros the file gives as the fine (Sicredi)
    Currency Recebido;
    QString NossoNumero; // as used for matching
    QString CodContasCaixa;
    Currency Tarifa; // the bank's charges for this title (fee and other expenses), part of the file's
};

struct TTotaisRetorno
{
    Currency Aberto;
    Currency Baixadas;
    Currency Total;
    // What the bank debited for the file: the charge and other expenses of every detail record
    // (titles, registration confirmations, fee debits, changes of due date).
    Currency Taxa;
};

struct TPedidoBaixaRetorno
{
    QString CodTipoPg;
    qint32 IdCaixa = 0;
    QString CodContasCaixaTaxa;
    bool UsarDataFixa = false;
    QDate DataFixa;
    qint32 IdOperador = 0;
};

class TBaixaRetorno
{
public:
    static const QString StAberto;
    static const QString StCancelado;
    static const QString StBaixadoAnteriormente;
    static const QString StDiferenca;
    static const QString StBaixado;
    // An open title without a credit date, while no fixed date is used.
    static const QString StSemDataCredito;
    static const QString HistoricoTaxa;
    // The history of the cash-book credit of what a title paid above its amount.
    static QString HistoricoExcesso(qint64 idConta);

    // On the data module (DM1 when none is given); reading and matching may run on `conexao`
    // alone, the write-off needs the data module.
    explicit TBaixaRetorno(TDM1 *dm = nullptr, TConexao *conexao = nullptr);

    // Reads the file, checks that it is of one of the shop's bank accounts ("B" in caixas) and
    // of the company (`cnpjEmpresa`), and lists its titles. False, with the reason in Mensage
    // and nothing listed, when the file cannot be read or is not the shop's.
    bool Carregar(const QByteArray &dados, const QString &cnpjEmpresa);
    // A file over TamanhoMaximoArquivo is refused before a byte of it is read.
    bool CarregarArquivo(const QString &caminho, const QString &cnpjEmpresa);
    // 20 MB, as the supplier XML reader: some 50,000 titles of CNAB 400 or 80,000 of CNAB 240,
    // far beyond a shop's day.
    static constexpr qint64 TamanhoMaximoArquivo = 20 * 1024 * 1024;

    // Matches the titles of the loaded file to their accounts again, as the database has them.
    void Listar();

    // Records the file (retornos_bancarios, its digest a unique key) and, the first time the
    // file is recorded, books its charges (Totais.Taxa) as one cash-book debit, whether or not
    // the run settles anything and whoever settled its titles before; another workstation that
    // records the same file meanwhile waits for this unit's end, and books nothing once it is
    // committed. Then settles every row in "ABERTO" in order with one write-off object: the
    // interest and fine of the file as such, and what was paid above the amount, interest and
    // fine as the customer's credit (a credit in the ledger and in the cash book). A row without
    // a credit date is left, as "SEM DATA DE CRÉDITO", unless a fixed date is used. Raises on any
    // failure; the caller rolls back and calls Listar. Returns how many accounts were settled.
    int Baixar(const TPedidoBaixaRetorno &pedido);

    // "Retorno Remessa: ", the occurrence's description and the rejection reasons, a line each,
    // for the title at `index`; empty when there is none.
    QString Motivo(int index) const;

    // The account a nosso número stands for: the whole number it holds (0 when it holds
    // anything but digits or nothing).
    static qint64 IdContaDoNossoNumero(const QString &nossoNumero);

    // The digest of the loaded file's records (DigestRetorno), its key among the files written off.
    const QString &Digest() const;

    TRetornoBancario Retorno;
    QString NomeArquivo;     // the file's name, when read from disk
    qint32 IdCaixaBanco = 0; // the bank account the file is of
    QList<TLinhaRetorno> Linhas;
    TTotaisRetorno Totais;
    QString Mensage;

private:
    bool ConferirConta(const QString &cnpjEmpresa);
    bool RegistrarArquivo(TConexao &conexao, const TPedidoBaixaRetorno &pedido);
    TConexao &Conexao() const;
    TDM1 *m_dm;
    TConexao *m_conexao;
    QByteArray m_dados; // the loaded file
    mutable QString m_digest;
};
