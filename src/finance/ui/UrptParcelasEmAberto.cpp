#include "finance/ui/UrptParcelasEmAberto.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "finance/ui/EscolhasReceber.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {

QWidget *UrptParcelasEmAberto_Caixa(QWidget *pai, TEditEx *&caixa, const char *nomeCaixa, QPushButton *&botao,
                                    const char *nomeBotao)
{
    auto *w = new QWidget(pai);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    caixa = new TEditEx(w);
    caixa->setObjectName(QString::fromLatin1(nomeCaixa));
    caixa->SetReadOnlyEx(true);
    caixa->setText(QStringLiteral("Todos"));
    botao = new QPushButton(QStringLiteral(". . ."), w);
    botao->setObjectName(QString::fromLatin1(nomeBotao));
    h->addWidget(caixa, 1);
    h->addWidget(botao);
    return w;
}

} // namespace

TrptParcelasEmAberto::TrptParcelasEmAberto(QWidget *parent) : TrptFiltrado({QStringLiteral("SELECT 1")}, parent)
{
    setWindowTitle(QStringLiteral("Final do Contrato"));
    QuickRep.Titulo = QStringLiteral("Final do Contrato");
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(192, 192, 192);
    edtParcelamento = new QSpinBox(this);
    edtParcelamento->setObjectName(QStringLiteral("edtParcelamento"));
    edtParcelamento->setRange(1, 999);
    edtParcelamento->setValue(12);
    AddFiltro(QStringLiteral("Parcelamento"), edtParcelamento);
    cbMes = new TComboBoxEx2(this);
    cbMes->setObjectName(QStringLiteral("cbMes"));
    cbMes->SetAutoDrop(false);
    cbMes->SetItems(MesesParcelasEmAberto());
    cbMes->SetItemIndex(QDate::currentDate().month() - 1);
    AddFiltro(QStringLiteral("Mês"), cbMes);
    AddFiltro(QStringLiteral("Cliente"), UrptParcelasEmAberto_Caixa(this, edtCliente, "edtCliente", BitBtn1, "BitBtn1"));
    AddFiltro(QStringLiteral("Cidade"), UrptParcelasEmAberto_Caixa(this, edtCidade, "edtCidade", BitBtn2, "BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &TrptParcelasEmAberto::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TrptParcelasEmAberto::BitBtn2Click);

    TReport &r = QuickRep;
    r.AddColumn(QStringLiteral("Cliente"), 80, QStringLiteral("Cliente"));
    r.AddColumn(QStringLiteral("Parc."), 12, QStringLiteral("parcela"), TReportFormat::Integer, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Dt. Venci."), 22, QStringLiteral("dtVencimento"), TReportFormat::Date);
    r.AddColumn(QStringLiteral("Valor"), 24, QStringLiteral("valor"), TReportFormat::Money, Qt::AlignRight);
    r.AddColumn(QStringLiteral("Banco do Boleto"), 45, QStringLiteral("BancoBoleto"));
    r.AddResumo(QStringLiteral("Total:"), [](const TReportRows &rows, int a, int b) {
        return QVariant::fromValue(ReportSomar(rows, QStringLiteral("valor"), a, b));
    });
    r.AddResumo(QStringLiteral("Total:"), [](const TReportRows &, int a, int b) { return QVariant(b - a + 1); },
                TReportFormat::Integer);
}

TFiltroParcelasEmAberto TrptParcelasEmAberto::FiltroAtual() const
{
    TFiltroParcelasEmAberto f;
    f.Parcelamento = edtParcelamento->value();
    f.Mes = cbMes->currentIndex() + 1;
    f.Ano = QDate::currentDate().year();
    f.IdPessoa = m_idCliente;
    f.CodCidade = m_codCidade;
    return f;
}

void TrptParcelasEmAberto::Filtrar()
{
    const TFiltroParcelasEmAberto f = FiltroAtual();
    const TSQLRelatorioReceber s = SQLParcelasEmAberto(f);
    zqMestre->SetSQL(s.SQL);
    for (auto it = s.Params.cbegin(); it != s.Params.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
    QString legenda = m_idCliente > 0 ? edtCliente->text() : QString();
    if (!m_codCidade.isEmpty()) {
        legenda += QStringLiteral(" Cidade: ") + edtCidade->text();
    }
    legenda += QStringLiteral(" Parcelamento: ") + QString::number(f.Parcelamento) + QStringLiteral(" Mês: ") +
               cbMes->currentText();
    QuickRep.Filtro = legenda.trimmed();
}

void TrptParcelasEmAberto::BitBtn1Click()
{
    try {
        TEscolhaReceber e;
        if (zqMestre->Connection() && EscolherClienteReceber(this, *zqMestre->Connection(), true, e)) {
            m_idCliente = e.Codigo.toInt();
            edtCliente->setText(e.Nome);
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}

void TrptParcelasEmAberto::BitBtn2Click()
{
    try {
        TEscolhaReceber e;
        if (zqMestre->Connection() && EscolherCidadeReceber(this, *zqMestre->Connection(), e)) {
            m_codCidade = e.Codigo;
            edtCidade->setText(e.Nome + QStringLiteral(" [") + e.UF + QLatin1Char(']'));
        }
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
    }
}
