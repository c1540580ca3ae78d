#include "reports/ui/UrptRecebimentoDiaAtrazado.h"

#include <QColor>
#include <QDateTimeEdit>
#include <QLabel>

TrptRecebimentoDiaAtrazado::TrptRecebimentoDiaAtrazado()
    : TrptGraficoPizza(QStringLiteral("Percentual de Pagamento em Dia/Atrasado"),
                       QStringLiteral("rptRecebimentoDiaAtrazado"))
{
    AddPeriodo(QStringLiteral("dd/MM/yyyy"));
    AddCidade(QStringLiteral("TODOS"));
    lblDiasAtrazo = new QLabel(this);
    lblDiasAtrazo->setObjectName(QStringLiteral("lblDiasAtrazo"));
    AddFiltro(QString(), lblDiasAtrazo);
    AddLimpar();
    MontarGrafico(false);
    Titulo(windowTitle());
}

void TrptRecebimentoDiaAtrazado::FormShow()
{
    if (TConexao *c = ConexaoCompartilhada()) {
        GuardHandler(this, "FormShow", [this, c] { DiasTolerancia = DiasAtrazo(*c); });
    }
    lblDiasAtrazo->setText(QStringLiteral("Desconsiderar atrazos de ") + QString::number(DiasTolerancia) +
                           QStringLiteral(" Dias"));
    TrptGraficoPizza::FormShow();
}

void TrptRecebimentoDiaAtrazado::Calcular(TConexao &conexao)
{
    const TEmDiaAtrazados r =
        CalcularEmDiaAtrazados(conexao, dpInicio->date(), dpFim->date(), m_codCidade, DiasTolerancia);
    AddFatia(QStringLiteral("Em Dia"), r.EmDia, QColor(Qt::green));
    AddFatia(QStringLiteral("Atrazados"), r.Atrazados, QColor(Qt::red));
}
