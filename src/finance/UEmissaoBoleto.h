// The boleto issue that the single-boleto and the sale-booklet dialogs share: the chosen bank
// account, the remittance folder, one title per selected account, the mark on the accounts, the
// print and the remittance file with its number and folder settings.
#pragma once

#include "finance/UBoleto.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TConexao;

class TEmissaoBoleto
{
public:
    // Which accounts: those of `IDs`, a sale's receivables (`TipoOrigem`, `IdOrigem`), or the
    // open accounts of a competence month (`MesCompetencia`).
    enum TSelecao { sUnico, sCarne, sCompetencia };

    explicit TEmissaoBoleto(TConexao &conexao);
    ~TEmissaoBoleto();

    // The title of the messages (the dialog's caption).
    QString Caption;
    // The chosen entry of the bank combo ("[idCaixa] descricao"); empty: none chosen.
    QString BancoItem;
    // The remittance box and the folder field as the dialog shows them; the box is unticked
    // when the folder is empty.
    bool GerarRemessa = false;
    QString CaminhoBanco;
    TLayoutBoleto Layout = lPadraoEntrega;
    TSelecao Selecao = sUnico;
    // Whole numbers joined by ",".
    QString IDs;
    QString TipoOrigem;
    QString IdOrigem;
    // "MM/YYYY"; empty: no month chosen.
    QString MesCompetencia;
    // Prints the titles (the printed form); none: nothing is printed.
    std::function<void(const TEmissaoBoleto &)> Imprimir;
    // The moment of the issue (tests fix it); none: now.
    std::function<QDateTime()> Agora;

    // Runs the issue. False when it stopped with a message to the user (no bank, a payer's
    // invalid CPF/CNPJ) before anything changed; raises core's Exception for a failure. The
    // remittance (number, lines and file) is made inside the transaction that marks the
    // accounts, so a title the bank's layout cannot take or a file that cannot be written
    // leaves nothing marked, saved or printed; only a print failure comes after the commit.
    bool Executar();

    // What the issue prepared.
    int IdCaixa = 0;
    TTipoCobranca TipoCobranca = cobNenhum;
    std::unique_ptr<TBancoBoleto> Banco;
    TCedenteBoleto Cedente;
    QList<TTituloBoleto> Titulos;
    QList<qint64> IdsContas;
    QString DirArqRemessa;
    QString DirLogo;
    TLayoutRemessa LayoutRemessa = c400;
    int NumeroRemessa = -1;
    QString ArqRemessa;

    // The two fixed lines over the itemised lines, and one line of 92 characters.
    static QStringList CabecalhoDetalhamento();
    static QString LinhaDetalhamento(int idItem, const QString &nome, Currency qtde, Currency valUn, Currency vTotal);
    // Agency or account as typed: the number before the first "-" and the digit after it;
    // without "-" the whole text is the number and the digit is empty.
    static void SepararDigito(const QString &texto, QString &numero, QString &digito);
    // The competence month of a history holding "COMPETENCIA:" (any case): what follows it.
    static QString Competencia(const QString &historico);

private:
    // Steps 8 and 9: false at a payer whose CPF/CNPJ is invalid, after the message.
    bool PreencherTitulos(const QDateTime &agora, const QString &carteira, bool aceite, const QString &obs);
    // Step 10: the accounts carry the bank account (inside the transaction).
    void MarcarContas();
    TConexao &m_conexao;
};
