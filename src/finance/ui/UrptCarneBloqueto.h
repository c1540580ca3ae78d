// The instalment booklet on A4 pages: one coupon band per account with its stub, the 8-digit
// code as Code 128 bars on the coupon, previewed through the report layer. Its callers set the
// origin and the ids, press "Imprimir" and free it; the window itself is never shown.
#pragma once

#include "core/UConstantes.h"

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;
class TConexao;
class TReport;
struct TParcelaCarne;

class TrptCarneBloqueto : public QWidget
{
    Q_OBJECT
public:
    explicit TrptCarneBloqueto(QWidget *parent = nullptr, TConexao *conexao = nullptr);

    // toSem: IdOrigem lists the idConta values joined by ","; otherwise IdOrigem is the sale's
    // idVenda.
    TTipoOrigem TipoOrigem = toVenda;
    QString IdOrigem;

    QPushButton *btnImprimir = nullptr;

    // Reads the accounts and previews the booklet; false (after its message) when there are none.
    bool Imprimir();

    // The booklet's pages: one band per account, `venda` shown in the " Venda" fields.
    static void MontarRelatorio(TReport &r, const QList<TParcelaCarne> &parcelas, const QString &venda,
                                const QString &cedente);

private:
    TConexao &conexao() const;
    TConexao *m_conexao;
};
