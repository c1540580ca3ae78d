#include "reports/ui/UrptFichaCliente.h"

#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "reports/UFichaCliente.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/ui/ULinhasRelatorio.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const double UrptFichaCliente_LinhaMm = 4.2;

QString UrptFichaCliente_Campo(TDataSet &q, const char *rotulo, const char *campo)
{
    return QString::fromUtf8(rotulo) + QLatin1Char(' ') + q.FieldByName(QString::fromLatin1(campo))->AsString();
}

} // namespace

TrptFichaCliente::TrptFichaCliente(QWidget *parent) : TrptGerencial(QStringList{}, parent)
{
    setWindowTitle(QStringLiteral("Ficha do Cliente"));
    QuickRep.Titulo = QStringLiteral("Ficha do Cliente");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    QuickRep.Zebrado = false;

    BitBtn1 = AddBusca(QStringLiteral("Selecione o Cliente:"), edtPessoas, QStringLiteral("edtPessoas"),
                       QStringLiteral("BitBtn1"), QString());
    connect(BitBtn1, &QPushButton::clicked, this, &TrptFichaCliente::BitBtn1Click);
    cbDetalhamento = AddFiltro(QString(), new QCheckBox(QStringLiteral("Detalhamento"), this));
    cbDetalhamento->setObjectName(QStringLiteral("cbDetalhamento"));
    auto *periodo = new QWidget(this);
    periodo->setObjectName(QStringLiteral("pnPeriodo"));
    auto *h = new QHBoxLayout(periodo);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("De "), periodo));
    dtpInicio = new QDateTimeEdit(periodo);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    h->addWidget(dtpInicio);
    h->addWidget(new QLabel(QStringLiteral("a"), periodo));
    dtpFim = new QDateTimeEdit(periodo);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    h->addWidget(dtpFim);
    for (QDateTimeEdit *d : {dtpInicio, dtpFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    AddFiltro(QString(), periodo);
    periodo->setVisible(false);
    connect(cbDetalhamento, &QCheckBox::toggled, periodo, &QWidget::setVisible);
    btnLimpar = new QPushButton(QStringLiteral("Limpar"), this);
    btnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    btnLimpar->setAutoDefault(false);
    AddFiltro(QString(), btnLimpar);
    connect(btnLimpar, &QPushButton::clicked, this, &TrptFichaCliente::btnLimparClick);
    btnLimparClick();

    QuickRep.SetRows(std::make_unique<TFuncRows>([this] { return int(m_linhas.size()); },
                                                 [](int, const QString &) { return QVariant(); }));
    QuickRep.AddBandaLivre(
        UrptFichaCliente_LinhaMm,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TLinha &l = m_linhas.at(info.Row.index);
            if (l.estilo == 2) {
                p.setFont(info.Fonte(7, false, FonteImpressao::Monoespacada()));
            } else {
                p.setFont(info.Fonte(8, l.estilo == 1));
            }
            p.drawText(QRectF(r.left(), r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, l.texto);
        },
        TReportBandaLugar::PorLinha);
}

void TrptFichaCliente::BitBtn1Click()
{
    Buscar("BitBtn1Click", QStringLiteral("Lista auxiliar de Clientes"), SqlBuscaClientes(false), [this](TDataSet &q) {
        IdCliente = q.FieldByName(QStringLiteral("ID"))->AsInt64();
        edtPessoas->setText(q.FieldByName(QStringLiteral("RazaoSocial"))->AsString());
    });
}

void TrptFichaCliente::btnLimparClick()
{
    edtPessoas->clear();
    IdCliente = 0;
    dtpInicio->setDate(InicioDoMes(QDate::currentDate()).date());
    dtpFim->setDate(FimDoMes(QDate::currentDate()).date());
}

void TrptFichaCliente::BtnPrintClick()
{
    if (edtPessoas->text().isEmpty() || IdCliente <= 0) {
        ShowMessageBox(QStringLiteral("Selecione um Cliente"), windowTitle(), MsgFlags::Warning);
        return;
    }
    m_linhas.clear();
    TDataSet cliente(zqMestre->Connection());
    AbrirSqlRelatorio(cliente, SqlFichaCliente(IdCliente));
    if (!cliente.IsEmpty()) {
        const QString tres(3, QLatin1Char(' '));
        m_linhas << TLinha{0, UrptFichaCliente_Campo(cliente, "Razão Social:", "razaoSocial") + tres +
                                  UrptFichaCliente_Campo(cliente, "Fantasia:", "nomeFantasia")};
        m_linhas << TLinha{0, UrptFichaCliente_Campo(cliente, "CNPJ/CPF:", "cpfCnpj") + tres +
                                  UrptFichaCliente_Campo(cliente, "RG/IE:", "rgIe")};
        m_linhas << TLinha{0, UrptFichaCliente_Campo(cliente, "Logradouro:", "logradouro") + tres +
                                  UrptFichaCliente_Campo(cliente, "Nº:", "numero") + tres +
                                  UrptFichaCliente_Campo(cliente, "Bairro:", "bairro") + tres +
                                  UrptFichaCliente_Campo(cliente, "Complemento:", "complemento")};
        m_linhas << TLinha{0, UrptFichaCliente_Campo(cliente, "Cidade:", "cidade") + QStringLiteral(" - ") +
                                  cliente.FieldByName(QStringLiteral("uf"))->AsString() + tres +
                                  UrptFichaCliente_Campo(cliente, "Cep:", "cep")};
        m_linhas << TLinha{0, UrptFichaCliente_Campo(cliente, "Tel:", "tel") + tres +
                                  UrptFichaCliente_Campo(cliente, "Cel:", "cel") + tres +
                                  UrptFichaCliente_Campo(cliente, "Email:", "email")};
        const QDate ultima = cliente.FieldByName(QStringLiteral("ultimaCompra"))->AsDate();
        m_linhas << TLinha{
            0, QStringLiteral("Última Compra: ") +
                   (ultima.isValid() ? ultima.toString(QStringLiteral("dd/MM/yyyy")) : QString()) + tres +
                   QStringLiteral("Lim. Crédito: ") +
                   DinheiroDoBanco(cliente.FieldByName(QStringLiteral("limiteCredito"))->Value()).toBrazilian(2)};
        m_linhas << TLinha{0, UrptFichaCliente_Campo(cliente, "Obs.:", "obs")};
    }
    if (!cliente.IsEmpty() && cbDetalhamento->isChecked()) {
        ++ExtratosLidos;
        const QDate inicio = dtpInicio->date();
        const QDate fim = dtpFim->date();
        QList<TCompraFicha> compras;
        {
            TDataSet q(zqMestre->Connection());
            AbrirSqlRelatorio(q, SqlFichaCompras(IdCliente, inicio, fim));
            for (q.First(); !q.Eof(); q.Next()) {
                compras << TCompraFicha{q.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64(),
                                        q.FieldByName(QStringLiteral("dtMovimentacao"))->AsDate(),
                                        q.FieldByName(QStringLiteral("nome"))->AsString(),
                                        DinheiroDoBanco(q.FieldByName(QStringLiteral("qtde"))->Value()),
                                        DinheiroDoBanco(q.FieldByName(QStringLiteral("valUn"))->Value()),
                                        DinheiroDoBanco(q.FieldByName(QStringLiteral("subTotal"))->Value()),
                                        DinheiroDoBanco(q.FieldByName(QStringLiteral("desconto"))->Value())};
            }
        }
        QList<TContaFicha> contas;
        {
            TDataSet q(zqMestre->Connection());
            AbrirSqlRelatorio(q, SqlFichaContas(IdCliente, inicio, fim));
            for (q.First(); !q.Eof(); q.Next()) {
                contas << TContaFicha{q.FieldByName(QStringLiteral("idConta"))->AsInt64(),
                                      q.FieldByName(QStringLiteral("historico"))->AsString(),
                                      q.FieldByName(QStringLiteral("status"))->AsString(),
                                      q.FieldByName(QStringLiteral("dtVencimento"))->AsDate(),
                                      DinheiroDoBanco(q.FieldByName(QStringLiteral("valor"))->Value()),
                                      q.FieldByName(QStringLiteral("dtBaixa"))->AsDate(),
                                      DinheiroDoBanco(q.FieldByName(QStringLiteral("valBaixa"))->Value())};
            }
        }
        const QString seis(6, QLatin1Char(' '));
        const QString cinco(5, QLatin1Char(' '));
        const auto bloco = [this](const QStringList &linhas) {
            for (const QString &l : linhas) {
                m_linhas << TLinha{2, l};
            }
        };
        m_linhas << TLinha{0, QString()};
        m_linhas << TLinha{1, QStringLiteral("COMPRAS   Periodo de:") + inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                                  QStringLiteral(" a ") + fim.toString(QStringLiteral("dd/MM/yyyy")) +
                                  QLatin1Char(':')};
        m_linhas << TLinha{2, QStringLiteral("ID").leftJustified(10) + seis + QStringLiteral("Data").leftJustified(10) +
                                  seis + QStringLiteral("Produto").leftJustified(50) + seis +
                                  QStringLiteral("Quantidade").rightJustified(9) + seis +
                                  QStringLiteral("Val. Unid.").rightJustified(9) + seis +
                                  QStringLiteral("Subtotal").rightJustified(10)};
        bloco(LinhasComprasFicha(compras));
        m_linhas << TLinha{0, QString()};
        m_linhas << TLinha{1, QStringLiteral("CONTAS A RECEBER")};
        m_linhas << TLinha{2, QStringLiteral("ID").leftJustified(10) + cinco +
                                  QStringLiteral("Histórico").leftJustified(84) + cinco +
                                  QStringLiteral("Dt. Vencimento") + cinco + QStringLiteral("Valor")};
        bloco(LinhasContasAbertasFicha(contas));
        m_linhas << TLinha{0, QString()};
        m_linhas << TLinha{1, QStringLiteral("CONTAS RECEBIDAS")};
        m_linhas << TLinha{2, QStringLiteral("ID").leftJustified(10) + cinco +
                                  QStringLiteral("Histórico").leftJustified(70) + cinco +
                                  QStringLiteral("Dt. Vencimento").leftJustified(10) + cinco +
                                  QStringLiteral("Dt. Baixa").leftJustified(10) + cinco + QStringLiteral("Valor")};
        bloco(LinhasContasRecebidasFicha(contas));
    }
    // The common filter line is not printed on the card.
    QuickRep.Filtro.clear();
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true);
}
