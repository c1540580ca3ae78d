// The closing of a seller's commissions: the list of the seller's commissions up to a closing
// date, their totals, and the closing itself, which launches one payable with the balance of the
// due credit and debit commissions and marks exactly those commissions as generated ("G") with
// the closing date. With the commission mode "Parcela Única" (InfoGeral/TipoComissao 4) a credit
// commission is due once its account is paid; otherwise every open commission is due.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDM1;

struct TTotaisComissao
{
    Currency Aberto;  // credit commissions not yet due (their account is open)
    Currency Credito; // due credit commissions
    Currency Debito;  // due debit commissions
    Currency Gerado;  // credit minus debit commissions generated at the closing date
    Currency Saldo() const { return Credito - Debito; }
    Currency Total() const { return Gerado + Saldo(); }
};

// What a closing launches and with which choices.
struct TFechamentoComissao
{
    qint32 IdVendedor = 0;
    QDate Fechamento;
    QDate Vencimento; // of the payable
    qint32 IdCaixa = 0;
    QString CodContasCaixa;
    QString CodTipoPg;
    qint32 IdOperador = 0;
};

class TGeracaoComissao
{
public:
    // Reads the commission mode on the data module's connection (nullptr: the program's).
    explicit TGeracaoComissao(TDM1 *aDM = nullptr);

    // Whether a credit commission waits for its account's payment (the mode "Parcela Única").
    bool ModoStatus() const { return m_modoStatus; }

    // The statement of the commission list, with the parameters :idVendedor and :dtHrFim
    // (FimDoDia of the closing date); its columns are tipo, dtBase, statusConta, statusComissao,
    // parcelas, vValor (negative for debits), idVenda, idconta, historico, codStatusConta,
    // codStatusComissao, idVendedor and idComissao.
    QStringList SQLLista() const { return SQLLista(m_modoStatus); }
    static QStringList SQLLista(bool modoStatus);
    // The closing date at 23:59:59.
    static QDateTime FimDoDia(const QDate &data);

    TTotaisComissao Totais(qint32 idVendedor, const QDate &fechamento) const;
    // The commissions that enter the balance of a closing.
    QList<qint64> ComissoesDevidas(qint32 idVendedor, const QDate &fechamento) const;

    // Locks the due commissions, launches the payable of their balance (open, "Pagamento de
    // comissão.") and marks them "G" with the closing date, and keeps the due date in the
    // setting Vendas/DataVencimentoComissao. Without a balance above 0 nothing is written and 0
    // is returned; otherwise the payable's id. Never commits; raises on failure.
    qint64 Fechar(const TFechamentoComissao &f);
    // The commissions the last closing marked.
    const QList<qint64> &Fechadas() const { return m_fechadas; }

    // The search template of the earlier closings: one row per closing date of any seller,
    // "Fechamento Dia: dd/mm/yyyy", newest first, the date in the hidden column dtFechamento.
    static QStringList SQLFechamentos();
    // The due date at start: the setting's day in the month of `hoje`, or that month's last day.
    static QDate VencimentoInicial(const QDate &configurado, const QDate &hoje);

private:
    struct TDevida
    {
        qint64 id;
        bool debito;
        Currency valor;
    };
    QList<TDevida> devidas(qint32 idVendedor, const QDate &fechamento, bool travar) const;

    TDM1 *m_dm;
    bool m_modoStatus = false;
    QList<qint64> m_fechadas;
};
