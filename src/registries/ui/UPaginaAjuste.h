// A page of bulk product changes: one row per field with its control and its "Aplicar"
// button, built from a table of rows (column, kind of value, the subject of the confirmation),
// and the value each row writes, as the adjustment dialogs by NCM position and by group use it.
#pragma once

#include "registries/UAjusteProdutos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class TComboBoxEx2;
class TEditNumericEx;

enum class TTipoLinhaAjuste {
    Percentual,  // a rate, stored with two decimals
    Numero,      // a quantity, four decimals
    Aumento,     // a percentage by which the stored value grows
    Codigo,      // the bracketed code of a combo's entry, empty when it shows none
    CstIcms,     // an ICMS code: under CRT 2 and 3 with the origin digit in front
    Texto,       // digits typed, up to Tamanho
    NatReceita,  // a revenue nature's key and code, filled by its search
    Busca,       // a code filled by its search (CFOP, NCM, CEST)
};

struct TLinhaAjuste
{
    QString Rotulo;
    QString Controle; // the control's objectName ("edtId" and "edt" before it for a revenue nature)
    QString Coluna;
    TTipoLinhaAjuste Tipo = TTipoLinhaAjuste::Percentual;
    QString Assunto; // follows "Esta opção irá alterar PERMANENTEMENTE "
    QStringList Itens; // a combo's entries
    QString Coluna2;   // the revenue nature's code column
    QString Origem;    // CstIcms: the origin column of each product, or the control of a chosen origin
    int Tamanho = 0;   // Texto: at most this many digits
};

class TPaginaAjuste
{
public:
    explicit TPaginaAjuste(QWidget *pagina);

    // Adds the row's caption, control and "Aplicar"; `aplicar` runs when it is pressed, `buscar`
    // when the ". . ." of a NatReceita or Busca row is. The control.
    QWidget *Adicionar(const TLinhaAjuste &linha, std::function<void(const TLinhaAjuste &)> aplicar,
                       std::function<void(const TLinhaAjuste &)> buscar = {});
    // The column assignments the row writes now; under `crt` 2 and 3 an ICMS code carries its origin.
    QList<TAjusteCampo> Campos(const TLinhaAjuste &linha, int crt) const;

    QWidget *Controle(const QString &nome) const;
    // A row's button, named "btnAplicar_" and its column.
    QPushButton *Aplicar(const QString &coluna) const;
    // The two read-only numbers of a NatReceita row.
    void MostrarNatReceita(const TLinhaAjuste &linha, int id, qint64 natureza);
    void MostrarBusca(const TLinhaAjuste &linha, const QString &codigo);

private:
    QWidget *m_pagina;
    QGridLayout *m_grade;
    int m_linha = 0;
};

// The rows of a tax page ("Impostos de entrada" or "Impostos de saída") with their lists: with
// `comOrigem` an "Origem" row first, whose chosen origin goes before the ICMS code under CRT 2 and 3;
// without it each product keeps its own origin there. The exit page ends with "Simples
// Nacional", "Ex. IPI" and "CFOP".
QList<TLinhaAjuste> LinhasImpostosAjuste(bool entrada, bool comOrigem);
