// The contract of guarantee and credit opening of a sale, for dot-matrix printers on continuous
// paper: the contract template filled with the sale's, the customer's and the company's data, the
// sale's receivables in 80 columns, place, date and signatures, two copies to a sheet. Written in
// Windows-1252 with CR LF and the printer's ESC/P pitch codes. No widgets: the contract dialog
// gathers the inputs and shows what goes wrong.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class TConexao;

// One receivable of the sale as the contract lists it.
struct TContaContrato
{
    qint64 IdConta = 0;
    int Parcela = 0;
    int QtdeParcelas = 0;
    QDate DtLancamento;
    QDate DtVencimento;
    QDate DtBaixa; // null (or the zero date) while unpaid
    Currency Valor;
    Currency ValBaixa;
};

// Everything one contract prints.
struct TDadosContrato
{
    qint64 IdVenda = 0;
    // The customer's name as the sale list shows it (the signature line).
    QString RazaoSocial;
    // The template with its "<<name>>" placeholders, and the values in the order they are filled.
    QString Modelo;
    QList<QPair<QString, QString>> Valores;
    QList<TContaContrato> Contas;
    // The place and date line.
    QString CidadeEmpresa;
    QString UFEmpresa;
    QDate Hoje;
};

// The text without the control characters below 0x20 (and DEL): no printer command rides in on a
// customer's, the company's or the template's text.
QString SemControlesContrato(const QString &texto);

// Fills every "<<name>>" of the template whose name is in `valores` (values cleaned of control
// characters); a placeholder of another name stays as it is. One pass: a value that holds a
// placeholder is not filled again.
QString PreencherModeloContrato(const QString &modelo, const QList<QPair<QString, QString>> &valores);

// Reads the template (the first `mala_direta` row of tipo 1, empty when none), the placeholder
// values, the settings `contas`/`multa` and `contas`/`juros` and the receivables of the sale's
// movement. Raises Exception when a query fails or the sale is not found.
TDadosContrato LerDadosContrato(TConexao &conexao, qint64 idVenda, const QString &razaoSocial);

// The bytes of `copias` copies (none for 0 or less): two to a sheet with the cut line between,
// a form feed after each sheet.
QByteArray TextoContrato(const TDadosContrato &dados, int copias);

// Whether `porta` names a matrix printer the contract may be sent to: a device under /dev (lp*,
// usb/lp*, tty*, pts/*) or a print queue's name. The message when not.
bool PortaContratoValida(const QString &porta, QString *erro = nullptr);
// Sends the job: to the device, or to the queue through "lp -d NAME -o raw". Raises Exception
// (nothing written) for a port that is refused, and with the cause when the job fails.
void EnviarContrato(const QString &porta, const QByteArray &bytes);
