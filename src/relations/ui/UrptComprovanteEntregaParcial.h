// "Comprovante de entrega parcial": for every delivery of a route still awaiting dispatch, a
// receipt with the bar-coded delivery number for the customer to sign, and on a page of its own
// the crew's loading summary (goods per customer or in total) with the expected payments.
#pragma once

#include "core/Currency.h"
#include "shell/ui/UrptFiltrado.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class QCheckBox;
class QComboBox;
class QPainter;
class QRectF;

class TrptComprovanteEntregaParcial : public TrptFiltrado
{
    Q_OBJECT
public:
    explicit TrptComprovanteEntregaParcial(QWidget *parent = nullptr);

    void BtnPrintClick() override;

    // The expected payments per payment type, in the order of their codes.
    struct TTotalPagamento
    {
        QString Codigo;
        QString Descricao;
        Currency Valor;
    };
    const std::vector<TTotalPagamento> &TotaisPagamento() const { return fdmTotais; }
    // The summary's lines as the last print made them.
    const QStringList &Resumo() const { return m_resumo; }
    // The text the bar code carries: the delivery number with zeros to 7 digits.
    static QString TextoCodigoBarras(qint64 idEntrega);
    // Code 128 bars of `texto` across `area` (zxing-cpp's writer).
    static void DesenharCodigoBarras(QPainter &p, const QString &texto, const QRectF &area);

    // The start of every run (preview or print): the totals back to 0, then summed from the
    // awaiting deliveries, and their item lines read again.
    void IniciarExecucao();

    QComboBox *cbRota = nullptr;
    QCheckBox *cbGerarComprovante = nullptr;
    QCheckBox *cbResumoCliente = nullptr;
    QCheckBox *cbResumoProduto = nullptr;

protected:
    void Filtrar() override;

private:
    void montarBandas();
    void montarResumo();
    void zerarTotais();
    void somar(const QString &codigo, const Currency &valor);

    std::vector<TTotalPagamento> fdmTotais;
    QHash<qint64, QStringList> m_itens; // item lines per delivery
    QStringList m_resumo;
    qint64 m_idRota = -1;
};
