// The receipt dialog of one account: the printer kind (A4 or A5 page, continuous matrix paper,
// or the matrix roll) and the port, remembered in the company settings file, and "Imprimir".
// The write-off dialog prints through it without showing it: set IdConta, Execute, Imprimir.
#pragma once

#include "finance/ui/UDialogoImpressaoMatricial.h"

#include <QString>

class TConexao;
class TReport;
struct TDadosRecibo;

class TrptReciboConta : public TDialogoImpressaoMatricial
{
    Q_OBJECT
public:
    explicit TrptReciboConta(QWidget *parent = nullptr, TConexao *conexao = nullptr);

    // The account to print, a whole number as text.
    QString IdConta;

    // Prints the account in the chosen kind; false when nothing was printed. A remembered kind
    // outside the receipt's list counts as A4.
    bool Imprimir() override;

    // The page receipt of an account (A4 portrait or A5 landscape) for the report layer.
    static void MontarPagina(TReport &r, const TDadosRecibo &dados, bool a5);

protected:
    int TipoValido(int tipo) const override;

private:
    TConexao &conexao() const;
    TConexao *m_conexao;
};
