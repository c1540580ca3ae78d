// The write-off by bank return: a return file checked against the shop's own bank accounts and
// company, its titles matched to their accounts with a state each and the totals, and the run
// that settles the open ones through the write-off engine and books the bank's charges as one
// cash-book debit. Writes in the caller's transaction and never commits: after a failure the
// caller rolls back and lists again, so that no row keeps a state the database does not have.
#pragma once

#include "core/Currency.h"
#include "finance/URetornoBancario.h"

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
    Currency MoraJuros; // interest and other credits
    Currency Recebido;
    QString NossoNumero; // as used for matching
    QString CodContasCaixa;
    Currency Tarifa; // the bank's charge for this title, part of the file's charges
};

struct TTotaisRetorno
{
    Currency Aberto;
    Currency Baixadas;
    Currency Total;
    Currency Taxa; // the bank's charges of the file (titles' charges and fee debits)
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

    // Settles every row in "ABERTO" in order with one write-off object, and books the file's
    // charges (Totais.Taxa: the charge of every listed title, settled or not, and the fee
    // debits) with the first run that settles anything, unless a title of the file was already
    // settled on its credit date with its amount (an earlier run over this file). A second run
    // or a reload books no charge twice. A row without a credit date is left, as
    // "SEM DATA DE CRÉDITO", unless a fixed date is used. Raises on any failure; the caller
    // rolls back and calls Listar. Returns how many accounts were settled.
    int Baixar(const TPedidoBaixaRetorno &pedido);

    // "Retorno Remessa: ", the occurrence's description and the rejection reasons, a line each,
    // for the title at `index`; empty when there is none.
    QString Motivo(int index) const;

    // The account a nosso número stands for: the whole number it holds (0 when it holds
    // anything but digits or nothing).
    static qint64 IdContaDoNossoNumero(const QString &nossoNumero);

    TRetornoBancario Retorno;
    qint32 IdCaixaBanco = 0; // the bank account the file is of
    QList<TLinhaRetorno> Linhas;
    TTotaisRetorno Totais;
    QString Mensage;

private:
    bool ConferirConta(const QString &cnpjEmpresa);
    TConexao &Conexao() const;
    TDM1 *m_dm;
    TConexao *m_conexao;
    // The fee debits of the file (records of no title), and whether a run booked the file's
    // charges.
    Currency m_taxaAvulsa;
    bool m_taxaAvulsaLancada = false;
};
