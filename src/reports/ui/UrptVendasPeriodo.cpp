#include "reports/ui/UrptVendasPeriodo.h"

#include "core/CodedItems.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UValidacao.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "reports/UFichaCliente.h"
#include "reports/UFormatosRelatorio.h"
#include "reports/URelatoriosVendas.h"
#include "reports/UVendasPeriodo.h"
#include "reports/ui/ULinhasRelatorio.h"
#include "shell/UUserControl.h"
#include "shell/UVariaveisGlobais.h"
#include "shell/ui/UUCControls.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const double UrptVendasPeriodo_LinhaMm = 4.5;
// Column places (millimetres) of the sale rows and of the item rows on the landscape page.
const double UrptVendasPeriodo_XVenda[] = {0, 18, 40, 130, 160, 188, 208, 242, 277};
const double UrptVendasPeriodo_XItem[] = {10, 25, 120, 135, 160, 190, 220, 250};

QString UrptVendasPeriodo_Rs(Currency v, int casas = 2)
{
    return QStringLiteral("R$ ") + v.toBrazilian(casas, true);
}

Currency UrptVendasPeriodo_V(TDataSet &q, const char *campo)
{
    return DinheiroDoBanco(q.FieldByName(QString::fromLatin1(campo))->Value());
}

void UrptVendasPeriodo_Celulas(QPainter &p, const QRectF &r, const double *x, int n, const QStringList &c,
                               int primeiraDireita, int ultimaDireita)
{
    for (int i = 0; i < n && i < c.size(); ++i) {
        const double x0 = r.left() + x[i];
        const double x1 = r.left() + x[i + 1];
        const bool direita = i >= primeiraDireita && i <= ultimaDireita;
        p.drawText(QRectF(x0, r.top(), x1 - x0 - 1, r.height()),
                   int(direita ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter), c[i]);
    }
}

} // namespace

void RegistrarDireitosVendasPeriodo()
{
    TUserControl::RegistrarDireitoExtra({QStringLiteral("rptVendasPeriodo"), QStringLiteral("btnVendedor"),
                                         QStringLiteral("Selecionar Vendedor"),
                                         QStringLiteral("Relatório de Vendas no Período")});
}

TrptVendasPeriodo::TrptVendasPeriodo(QWidget *parent) : TrptGerencial(QStringList{}, parent)
{
    setObjectName(QStringLiteral("rptVendasPeriodo"));
    setWindowTitle(QStringLiteral("Vendas no Período"));
    QuickRep.Titulo = QStringLiteral("Vendas no Período");
    QuickRep.Paisagem = true;
    QuickRep.Summary = false;
    QuickRep.Zebrado = false;

    AddPeriodo(QStringLiteral("Período de"), dpInicio, dpFim, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    btnVendedor = AddBusca(QStringLiteral("Vendedor:"), edtPessoas, QStringLiteral("edtPessoas"),
                           QStringLiteral("btnVendedor"), QStringLiteral("TODOS"));
    connect(btnVendedor, &QPushButton::clicked, this, &TrptVendasPeriodo::btnVendedorClick);
    btnCliente = AddBusca(QStringLiteral("Cliente:"), edtCliente, QStringLiteral("edtCliente"),
                          QStringLiteral("btnCliente"), QStringLiteral("TODOS"));
    connect(btnCliente, &QPushButton::clicked, this, &TrptVendasPeriodo::btnClienteClick);
    cbClassificacao = AddFiltro(QStringLiteral("Classificação"), new TComboBoxEx2(this));
    cbClassificacao->setObjectName(QStringLiteral("cbClassificacao"));
    cbPlanoVenda = AddFiltro(QStringLiteral("Plano de Venda"), new TComboBoxEx2(this));
    cbPlanoVenda->setObjectName(QStringLiteral("cbPlanoVenda"));
    QStringList classificacoes{QStringLiteral("- Todos")};
    QStringList planos{QStringLiteral("- Todos")};
    if (DM1 && DM1->ZConnection->Connected()) {
        classificacoes = ListFromQuery(
            DM1->ZConnection->Db(),
            QStringLiteral("SELECT idClassificacao, descricao FROM classificacao ORDER BY idClassificacao"),
            QStringLiteral("idClassificacao"), false, QStringLiteral("Todos"), QStringLiteral("descricao"));
        planos = ListFromQuery(DM1->ZConnection->Db(),
                               QStringLiteral("SELECT idPlanoVenda, nome FROM plano_vendas ORDER BY idPlanoVenda"),
                               QStringLiteral("idPlanoVenda"), false, QStringLiteral("Todos"), QStringLiteral("nome"));
    }
    planos.insert(1, QStringLiteral("- Todos a Vista"));
    planos.insert(2, QStringLiteral("- Todos a Prazo"));
    cbClassificacao->SetItems(classificacoes);
    cbClassificacao->SetItemIndex(0);
    cbPlanoVenda->SetItems(planos);
    cbPlanoVenda->SetItemIndex(0);
    cbDetalhamento = AddFiltro(QString(), new QCheckBox(QStringLiteral("Detalhamento"), this));
    cbDetalhamento->setObjectName(QStringLiteral("cbDetalhamento"));
    cbMarkup = AddFiltro(QString(), new QCheckBox(QStringLiteral("Markup"), this));
    cbMarkup->setObjectName(QStringLiteral("cbMarkup"));
    connect(cbMarkup, &QCheckBox::toggled, this, &TrptVendasPeriodo::cbMarkupClick);

    // The rights go on before the seller button is looked at.
    m_uc = new TUCControls(this, QStringLiteral("rptVendasPeriodo"));
    m_uc->AplicarDireitos();
    if (!btnVendedor->isEnabled() && zqMestre->Connection() && zqMestre->Connection()->Connected()) {
        bool ok = false;
        const qint32 operador = IdOperadorLogado.toInt(&ok);
        if (ok && operador > 0) {
            TDataSet q(zqMestre->Connection());
            AbrirSqlRelatorio(q, SqlVendedorDoOperador(operador));
            if (!q.IsEmpty()) {
                q.First();
                IdVendedor = q.FieldByName(QStringLiteral("idPessoa"))->AsInteger();
                edtPessoas->setText(q.FieldByName(QStringLiteral("razaoSocial"))->AsString());
            }
        }
    }

    QuickRep.SetRows(std::make_unique<TFuncRows>([this] { return int(m_linhas.size()); },
                                                 [](int, const QString &) { return QVariant(); }));
    TReportBandaLivre &titulo = QuickRep.AddBandaLivre(
        11,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            p.setFont(info.Fonte(8, true));
            const double alto = r.height() / 2;
            p.drawText(QRectF(r.left(), r.top(), r.width(), alto), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Vendedor: ") + m_vendedorTitulo);
            UrptVendasPeriodo_Celulas(p, QRectF(r.left(), r.top() + alto, r.width(), alto), UrptVendasPeriodo_XVenda, 8,
                                      {QStringLiteral("Venda"), QStringLiteral("Dt. Venda"), QStringLiteral("Cliente"),
                                       QStringLiteral("Valor Total"), QStringLiteral("Desconto $"),
                                       QStringLiteral("Desconto %"), QStringLiteral("Tel"), QStringLiteral("Cel")},
                                      3, 5);
            p.setPen(QPen(Qt::black, 0));
            p.drawLine(QPointF(r.left(), r.bottom() - 0.2), QPointF(r.right(), r.bottom() - 0.2));
        },
        TReportBandaLugar::Inicio);
    (void)titulo;
    QuickRep.AddBandaLivre(
        UrptVendasPeriodo_LinhaMm,
        [this](QPainter &p, const QRectF &r, const TReportDesenhoInfo &info) {
            const TLinha &l = m_linhas.at(info.Row.index);
            if (l.cinza) {
                p.fillRect(r, QColor(0xEE, 0xEE, 0xEE));
            }
            p.setFont(info.Fonte(7.5, l.estilo == 1));
            switch (l.estilo) {
            case 0:
                UrptVendasPeriodo_Celulas(p, r, UrptVendasPeriodo_XVenda, 8, l.celulas, 3, 5);
                break;
            case 1:
            case 2:
                UrptVendasPeriodo_Celulas(p, r, UrptVendasPeriodo_XItem, 7, l.celulas, 3, 6);
                break;
            default:
                p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, l.celulas.join(QStringLiteral("   ")));
                break;
            }
        },
        TReportBandaLugar::PorLinha);
}

void TrptVendasPeriodo::btnVendedorClick()
{
    if (m_uc && !m_uc->Verifica(QStringLiteral("btnVendedor"))) {
        return;
    }
    Buscar("btnVendedorClick", QStringLiteral("Lista auxiliar de Vendedores"), SqlBuscaVendedores(),
           [this](TDataSet &q) {
               // The id as a number: only a number ever reaches the statement.
               IdVendedor = q.FieldByName(QStringLiteral("ID"))->AsInteger();
               edtPessoas->setText(q.FieldByName(QStringLiteral("RazaoSocial"))->AsString().toUpper());
           });
}

void TrptVendasPeriodo::btnClienteClick()
{
    Buscar("btnClienteClick", QStringLiteral("Lista auxiliar de Clientes"), SqlBuscaClientes(true),
           [this](TDataSet &q) {
               IdCliente = q.FieldByName(QStringLiteral("ID"))->AsInt64();
               edtCliente->setText(q.FieldByName(QStringLiteral("RazaoSocial"))->AsString().toUpper());
           });
}

void TrptVendasPeriodo::cbMarkupClick(bool marcado)
{
    m_liberado = false;
    if (!marcado) {
        return;
    }
    TReturnBoolean r;
    r.Value = false;
    if (zqMestre->Connection()) {
        TSenha senha(*zqMestre->Connection());
        senha.Titulo = windowTitle();
        senha.Texto = QStringLiteral("Senha para desbloquer o Relatório");
        r = senha.ParaDesconto(true);
    } else {
        r.Mensage = QStringLiteral("Não há conexão com o banco de dados.");
    }
    if (r.Value && !r.HasError) {
        m_liberado = true;
        return;
    }
    ShowMessageBox(r.Mensage, windowTitle(), MsgFlags::Error);
    const QSignalBlocker bloqueio(cbMarkup);
    cbMarkup->setChecked(false);
}

void TrptVendasPeriodo::BtnPrintClick()
{
    if (!zqMestre->Connection()) {
        throw Exception(QStringLiteral("Não há conexão com o banco de dados."));
    }
    const bool detalhar = cbDetalhamento->isChecked();
    // The supervised figures exist only once the password released them.
    const bool markup = cbMarkup->isChecked() && m_liberado;
    TFiltroVendasPeriodo f;
    if (edtPessoas->text() != QLatin1String("TODOS") && IdVendedor > 0) {
        f.IdVendedor = IdVendedor;
        m_vendedorTitulo = edtPessoas->text();
    } else {
        m_vendedorTitulo = QStringLiteral("Todos");
    }
    if (IdCliente > 0) {
        f.IdCliente = IdCliente;
    }
    if (cbClassificacao->currentIndex() > 0) {
        f.IdClassificacao = cbClassificacao->GetCode().toInt();
    }
    const int plano = cbPlanoVenda->currentIndex();
    if (plano == 1) {
        f.Plano = TFiltroVendasPeriodo::AVista;
    } else if (plano == 2) {
        f.Plano = TFiltroVendasPeriodo::APrazo;
    } else if (plano > 2) {
        f.Plano = TFiltroVendasPeriodo::UmPlano;
        f.IdPlanoVenda = CodeFromBracketText(cbPlanoVenda->currentText()).toInt();
    }
    f.Inicio = dpInicio->dateTime();
    f.Fim = dpFim->dateTime();

    CustoTotal = LucroReal = CustoEmpresa = Currency();
    Currency totalVendas, descontos, comissoes;
    m_linhas.clear();
    // Both read once, forward: a year of a grown shop's items is never all held as rows.
    TDataSet vendas(zqMestre->Connection());
    vendas.UniDirectional = true;
    AbrirSqlRelatorio(vendas, SqlVendasPeriodo(f));
    // The items of the whole period in one statement, by sale as the sales come.
    TDataSet itens(zqMestre->Connection());
    itens.UniDirectional = true;
    if (detalhar || markup) {
        AbrirSqlRelatorio(itens, SqlItensVendasPeriodo(f));
    }
    for (vendas.First(); !vendas.Eof(); vendas.Next()) {
        const Currency vTotal = UrptVendasPeriodo_V(vendas, "vTotal");
        const Currency vDesconto = UrptVendasPeriodo_V(vendas, "vDesconto");
        const Currency comissao = UrptVendasPeriodo_V(vendas, "comissao");
        totalVendas += vTotal;
        descontos += vDesconto;
        comissoes += comissao;
        m_linhas << TLinha{
            0,
            {vendas.FieldByName(QStringLiteral("idVenda"))->AsString(),
             vendas.FieldByName(QStringLiteral("dtVenda"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")),
             vendas.FieldByName(QStringLiteral("idCliente"))->AsString() + QStringLiteral(" - ") +
                 vendas.FieldByName(QStringLiteral("Cliente"))->AsString(),
             UrptVendasPeriodo_Rs(vTotal), UrptVendasPeriodo_Rs(vDesconto),
             UrptVendasPeriodo_V(vendas, "pDesconto").toFixed(2, QLatin1Char(',')),
             vendas.FieldByName(QStringLiteral("tel"))->AsString(),
             vendas.FieldByName(QStringLiteral("cel"))->AsString()},
            gZebrado};
        gZebrado = !gZebrado;
        if (!detalhar && !markup) {
            continue;
        }
        ++ItensLidos;
        const qint64 idVenda = vendas.FieldByName(QStringLiteral("idVenda"))->AsInt64();
        Currency descItens, custo, lucro, custoEmp;
        if (detalhar) {
            m_linhas << TLinha{1,
                               {QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("UN"),
                                QStringLiteral("Qtde"), QStringLiteral("Val. Unit"), QStringLiteral("Desconto"),
                                QStringLiteral("Sub. Total")},
                               false};
        }
        for (const TItemVendaPeriodo &item : ItensDaVendaPeriodo(itens, idVenda)) {
            if (markup) {
                CustoTotal += item.CustoTotal;
                LucroReal += item.LucroReal;
                CustoEmpresa += item.CustoEmpresa;
            }
            if (!detalhar) {
                continue;
            }
            descItens += item.VDesconto;
            custo += item.CustoTotal;
            lucro += item.LucroReal;
            custoEmp += item.CustoEmpresa;
            m_linhas << TLinha{2,
                               {QString::number(item.IdItem), item.Nome, item.Un,
                                item.Qtde.toFixed(3, QLatin1Char(',')), UrptVendasPeriodo_Rs(item.ValUn, 3),
                                UrptVendasPeriodo_Rs(item.VDesconto), UrptVendasPeriodo_Rs(item.VTotal)},
                               gZebradoItens};
            gZebradoItens = !gZebradoItens;
        }
        if (!detalhar) {
            continue;
        }
        m_linhas << TLinha{3,
                           {QStringLiteral("P. Vendas: ") + vendas.FieldByName(QStringLiteral("plano"))->AsString(),
                            QStringLiteral("Entrada: ") + UrptVendasPeriodo_Rs(UrptVendasPeriodo_V(vendas, "vEntrada")),
                            QStringLiteral("Parcelamento: ") +
                                QString::number(vendas.FieldByName(QStringLiteral("qtdeParcelas"))->AsInteger())
                                    .rightJustified(2, QLatin1Char('0')) +
                                QStringLiteral(" X ") +
                                UrptVendasPeriodo_V(vendas, "vParcela").toFixed(2, QLatin1Char(',')),
                            QStringLiteral("Valor Total: ") + UrptVendasPeriodo_Rs(vTotal),
                            QStringLiteral("Desc. p/ Itens: ") + UrptVendasPeriodo_Rs(descItens),
                            QStringLiteral("Vendedor: ") + vendas.FieldByName(QStringLiteral("Vendedor"))->AsString()},
                           false};
        QStringList rodape{QStringLiteral("Comissão: ") + TextoComissaoVenda(comissao, vTotal)};
        if (markup) {
            rodape << QStringLiteral("Custo Total: ") + UrptVendasPeriodo_Rs(custo)
                   << QStringLiteral("Lucro Real: ") + UrptVendasPeriodo_Rs(lucro - vDesconto)
                   << QStringLiteral("Custo Emp: ") + UrptVendasPeriodo_Rs(custoEmp);
        }
        m_linhas << TLinha{3, rodape, false};
        m_linhas << TLinha{3, {QString()}, false};
    }
    if (!m_linhas.isEmpty()) {
        m_linhas << TLinha{3,
                           {QStringLiteral("Total de Vendas: ") + UrptVendasPeriodo_Rs(totalVendas),
                            QStringLiteral("Descontos: ") + UrptVendasPeriodo_Rs(descontos),
                            QStringLiteral("Comissão: ") + UrptVendasPeriodo_Rs(comissoes)},
                           false};
        if (markup) {
            m_linhas << TLinha{3,
                               {QStringLiteral("Custo Total: ") + UrptVendasPeriodo_Rs(CustoTotal),
                                QStringLiteral("Lucro Real: ") + UrptVendasPeriodo_Rs(LucroReal - descontos),
                                QStringLiteral("Custo Empresa: ") + UrptVendasPeriodo_Rs(CustoEmpresa)},
                               false};
        }
    }
    QuickRep.Filtro = QStringLiteral("Periodo de:") + TextoDataHora(f.Inicio) + QStringLiteral(" a ") +
                      TextoDataHora(f.Fim) + QLatin1Char(':');
    QuickRepBeforePrint();
    PrintReport(QuickRep, this, windowTitle(), true);
}
