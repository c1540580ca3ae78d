#include "reports/ui/UrptClienteporContador.h"

#include "core/UDataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TrptClienteporContador::TrptClienteporContador()
    : TrptGraficoPizza(QStringLiteral("Percentual de Clientes por Contador/Credenciada"),
                       QStringLiteral("rptClienteporContador"))
{
    auto *caixa = new QWidget(this);
    auto *h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    edtContador = new QLineEdit(QStringLiteral("TODOS"), caixa);
    edtContador->setObjectName(QStringLiteral("edtContador"));
    edtContador->setReadOnly(true);
    btnContador = new QPushButton(QStringLiteral(". . ."), caixa);
    btnContador->setObjectName(QStringLiteral("btnContador"));
    h->addWidget(edtContador, 1);
    h->addWidget(btnContador);
    AddFiltro(QStringLiteral("Contador/Credenciada"), caixa);
    cbMensalista = new QComboBox(this);
    cbMensalista->setObjectName(QStringLiteral("cbMensalista"));
    cbMensalista->addItems({QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
    AddFiltro(QStringLiteral("Mensalista"), cbMensalista);
    AddLimpar();
    MontarGrafico(false);
    Titulo(windowTitle());
    AoMudar(cbMensalista, &QComboBox::currentIndexChanged);
    connect(btnLimpar, &QPushButton::clicked, this, [this] {
        m_idFirma.reset();
        edtContador->setText(QStringLiteral("TODOS"));
        Recalcular();
    });
    connect(btnContador, &QPushButton::clicked, this, [this] {
        GuardHandler(this, "btnContadorClick", [this] {
            const QStringList sql{
                QStringLiteral("SELECT p.idPessoa AS `Id. Pessoa`, p.razaoSocial AS `Razão Social`, p.nomeFantasia"),
                QStringLiteral("  FROM pessoas p"),
                QStringLiteral(" WHERE p.tpCredenciada = 'S'"),
                QStringLiteral("   AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%')"),
                QStringLiteral(" ORDER BY p.razaoSocial"),
            };
            if (Buscar(QStringLiteral("Lista Auxiliar de Contadores/Credenciadas"), sql, [this](TDataSet &q) {
                    bool ok = false;
                    const qint64 id = q.FieldByName(QStringLiteral("Id. Pessoa"))->AsString().toLongLong(&ok);
                    if (ok) {
                        m_idFirma = id;
                        edtContador->setText(QLatin1Char('[') + QString::number(id) + QStringLiteral("] ") +
                                             q.FieldByName(QStringLiteral("Razão Social"))->AsString());
                    }
                })) {
                Recalcular();
            }
        });
    });
}

void TrptClienteporContador::Calcular(TConexao &conexao)
{
    TFiltroGrafico f = FiltroBase();
    f.IdFirma = m_idFirma;
    f.Tipo = qMax(0, cbMensalista->currentIndex());
    m_linhas = CalcularRanking(conexao, TGraficoRanking::Contadores, f);
    MostrarLinhas();
}
