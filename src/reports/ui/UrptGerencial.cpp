#include "reports/ui/UrptGerencial.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"
#include "shell/ui/UBaseForm.h"

#include "reports/UFormatosRelatorio.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TrptGerencial::TrptGerencial(const QStringList &sql, QWidget *parent) : TrptFiltrado(sql, parent)
{
    QuickRep.Zebrado = true;
    QuickRep.CorZebrado = QColor(0xEE, 0xEE, 0xEE);
}

void TrptGerencial::BtnPrintClick()
{
    // The first row takes the shade the last print left.
    QuickRep.ZebradoPrimeira = gZebrado;
    TrptFiltrado::BtnPrintClick();
    if (zqMestre->Active() && zqMestre->RecordCount() % 2 == 1) {
        gZebrado = !gZebrado;
    }
}

void TrptGerencial::AddSQL(const TSqlRelatorio &sql)
{
    for (const QString &linha : sql.SQL) {
        TrptFiltrado::AddSQL(linha);
    }
    for (auto it = sql.Parametros.cbegin(); it != sql.Parametros.cend(); ++it) {
        zqMestre->SetParam(it.key(), it.value());
    }
}

QPushButton *TrptGerencial::AddBusca(const QString &rotulo, QLineEdit *&caixa, const QString &nomeCaixa,
                                     const QString &nomeBotao, const QString &inicial)
{
    auto *linha = new QWidget(this);
    auto *h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    caixa = new QLineEdit(inicial, linha);
    caixa->setObjectName(nomeCaixa);
    caixa->setReadOnly(true);
    caixa->setMinimumWidth(250);
    auto *botao = new QPushButton(QStringLiteral(". . ."), linha);
    botao->setObjectName(nomeBotao);
    h->addWidget(caixa, 1);
    h->addWidget(botao);
    AddFiltro(rotulo, linha);
    return botao;
}

int ExecutarBuscaGerencial(TlstAuxiliar &busca)
{
    return ExecutarBuscaRelatorio ? ExecutarBuscaRelatorio(busca) : busca.exec();
}

void TrptGerencial::EscolherMarca(QLineEdit *caixa)
{
    GuardHandler(this, "btnVendedorClick", [this, caixa] {
        if (!DM1) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(QStringLiteral("Lista auxiliar de Marcas"));
        busca.zrqAuxiliar->SetSQL(QStringList{
            QStringLiteral("SELECT m.idMarca AS `Id. Marca`, m.descricao AS `Descrição`"),
            QStringLiteral("  FROM marcas m"),
            QStringLiteral(" WHERE (m.idMarca LIKE '%%' OR m.descricao LIKE '%%')"),
            QStringLiteral(" ORDER BY m.descricao"),
        });
        busca.Open();
        if (ExecutarBuscaGerencial(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
            busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        caixa->setText(QLatin1Char('[') + busca.zrqAuxiliar->FieldByName(QStringLiteral("Id. Marca"))->AsString() +
                       QStringLiteral("] ") + busca.zrqAuxiliar->FieldByName(QStringLiteral("Descrição"))->AsString());
    });
}

void TrptGerencial::Buscar(const char *handler, const QString &titulo, const QStringList &sql,
                           const std::function<void(TDataSet &linha)> &aceitar)
{
    GuardHandler(this, handler, [&] {
        if (!DM1) {
            throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
        }
        TlstAuxiliar busca(this, *DM1->ZConnection);
        busca.setWindowTitle(titulo);
        busca.zrqAuxiliar->SetSQL(sql);
        busca.Open();
        if (ExecutarBuscaGerencial(busca) != QDialog::Accepted || !busca.zrqAuxiliar->Active() ||
            busca.zrqAuxiliar->IsEmpty()) {
            return;
        }
        aceitar(*busca.zrqAuxiliar);
    });
}

void TrptGerencial::AddPeriodo(const QString &rotulo, QDateTimeEdit *&inicio, QDateTimeEdit *&fim,
                               const QString &formato, const QString &entre)
{
    auto *periodo = new QWidget(this);
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    inicio = new QDateTimeEdit(InicioDoMes(QDate::currentDate()), periodo);
    inicio->setObjectName(QStringLiteral("dpInicio"));
    fim = new QDateTimeEdit(FimDoMes(QDate::currentDate()), periodo);
    fim->setObjectName(QStringLiteral("dpFim"));
    for (QDateTimeEdit *d : {inicio, fim}) {
        d->setDisplayFormat(formato);
        d->setCalendarPopup(true);
    }
    h->addWidget(inicio);
    h->addWidget(new QLabel(entre, periodo));
    h->addWidget(fim);
    AddFiltro(rotulo, periodo);
}

TReportColumn &TrptGerencial::AddColunaReais(const QString &titulo, double largura, const QString &campo, int decimais)
{
    TReportColumn &c =
        QuickRep.AddColumn(titulo, largura, QString(), TReportFormat::Text, Qt::AlignRight | Qt::AlignVCenter);
    c.Getter = [campo, decimais](const TReportRow &r) {
        return QVariant(TextoReais(DinheiroDoBanco(r[campo]), decimais));
    };
    return c;
}

void TrptGerencial::AddSomaReais(const QString &rotulo, const QString &campo, int decimais, TReportGroup *grupo)
{
    TReportResumo s;
    s.Rotulo = rotulo;
    s.Format = TReportFormat::Text;
    s.Valor = [campo, decimais](const TReportRows &rows, int a, int b) {
        return QVariant(TextoReais(ReportSomar(rows, campo, a, b), decimais));
    };
    if (grupo) {
        grupo->Resumo.push_back(std::move(s));
    } else {
        QuickRep.Resumo.push_back(std::move(s));
    }
}

void TrptGerencial::MontarPorDia(const QString &campoData, int decimaisValUn)
{
    TReportGroup &g = QuickRep.AddGroup(campoData);
    g.Header = [campoData](const TReportRow &r) {
        return QVariant(QStringLiteral("Dia: ") + r[campoData].toDate().toString(QStringLiteral("dd/MM/yyyy")));
    };
    g.Footer = false;
    QuickRep.AddColumn(QStringLiteral("Produtos"), 100, QStringLiteral("produto"));
    QuickRep
        .AddColumn(QStringLiteral("Qtde."), 25, QStringLiteral("qtde"), TReportFormat::Decimal,
                   Qt::AlignRight | Qt::AlignVCenter)
        .Decimals = 3;
    AddColunaReais(QStringLiteral("Val. Venda"), 30, QStringLiteral("valUn"), decimaisValUn);
    AddColunaReais(QStringLiteral("Sub. Total"), 30, QStringLiteral("subTotal"), 2);
    AddSomaReais(QStringLiteral("Total por Dia:"), QStringLiteral("subTotal"), 2, &QuickRep.Groups.back());
    TReportResumo branco;
    branco.Format = TReportFormat::Text;
    branco.Valor = [](const TReportRows &, int, int) { return QVariant(QString()); };
    QuickRep.Groups.back().Resumo.push_back(branco);
    QuickRep.Summary = false;
    AddSomaReais(QStringLiteral("Total Geral:"), QStringLiteral("subTotal"), 2);
}

void TrptGerencial::MostrarCodigo(QLineEdit *caixa, TDataSet &linha, const QString &id, const QString &texto)
{
    caixa->setText(QLatin1Char('[') + linha.FieldByName(id)->AsString() + QStringLiteral("] ") +
                   linha.FieldByName(texto)->AsString());
}

std::optional<qint64> TrptGerencial::CodigoDaCaixa(const QLineEdit *caixa)
{
    const QVariant c = CodeFromBracketText(caixa->text());
    bool ok = false;
    const qint64 v = c.toString().toLongLong(&ok);
    if (c.typeId() == QMetaType::Int || !ok) {
        return std::nullopt;
    }
    return v;
}
