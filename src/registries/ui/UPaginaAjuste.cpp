#include "registries/ui/UPaginaAjuste.h"

#include "core/CodedItems.h"
#include "core/RegimeCRT.h"
#include "core/uCalculo.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/EditNumericEx.h"
#include "registries/Cst.h"
#include "registries/ui/UPainelImpostos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QWidget>

namespace {

TAjusteCampo UPaginaAjuste_Campo(const QString &coluna, const QVariant &valor, TTipoAjuste tipo = TTipoAjuste::Valor,
                                 const QString &origem = QString())
{
    TAjusteCampo c;
    c.Coluna = coluna;
    c.Valor = valor;
    c.Tipo = tipo;
    c.Origem = origem;
    return c;
}

QString UPaginaAjuste_Texto(const QString &t)
{
    // An empty text is written as one, never as NULL.
    return t.isNull() ? QStringLiteral("") : t;
}

} // namespace

TPaginaAjuste::TPaginaAjuste(QWidget *pagina) : m_pagina(pagina), m_grade(new QGridLayout(pagina))
{
    m_grade->setContentsMargins(4, 4, 4, 4);
    m_grade->setColumnStretch(1, 1);
}

QWidget *TPaginaAjuste::Adicionar(const TLinhaAjuste &l, std::function<void(const TLinhaAjuste &)> aplicar,
                                  std::function<void(const TLinhaAjuste &)> buscar)
{
    QWidget *controle = nullptr;
    QWidget *celula = nullptr;
    const auto numero = [&](const QString &nome, int decimais, bool leitura) {
        auto *e = new TEditNumericEx(m_pagina);
        e->setObjectName(nome);
        e->SetDecimais(decimais);
        e->SetValue(0);
        if (leitura) {
            e->SetReadOnlyEx(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        return e;
    };
    const auto comBusca = [&](QList<QWidget *> campos) {
        auto *w = new QWidget(m_pagina);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        for (QWidget *c : campos) {
            h->addWidget(c);
        }
        auto *b = new QPushButton(QStringLiteral(". . ."), w);
        b->setObjectName(QStringLiteral("btnBusca") + l.Controle);
        h->addWidget(b);
        if (buscar) {
            QObject::connect(b, &QPushButton::clicked, b, [buscar, l] { buscar(l); });
        }
        return w;
    };
    switch (l.Tipo) {
    case TTipoLinhaAjuste::Percentual:
    case TTipoLinhaAjuste::Aumento:
        controle = numero(l.Controle, 3, false);
        break;
    case TTipoLinhaAjuste::Numero:
        controle = numero(l.Controle, 4, false);
        break;
    case TTipoLinhaAjuste::Codigo:
    case TTipoLinhaAjuste::CstIcms: {
        auto *cb = new TComboBoxEx2(m_pagina);
        cb->setObjectName(l.Controle);
        cb->SetAutoDrop(false);
        cb->SetItems(l.Itens);
        cb->SetItemIndex(-1);
        controle = cb;
        break;
    }
    case TTipoLinhaAjuste::Texto: {
        auto *e = new TEditEx(m_pagina);
        e->setObjectName(l.Controle);
        e->setMaxLength(l.Tamanho);
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(l.Tamanho)), e));
        controle = e;
        break;
    }
    case TTipoLinhaAjuste::NatReceita: {
        TEditNumericEx *id = numero(QStringLiteral("edtId") + l.Controle, 0, true);
        TEditNumericEx *nat = numero(QStringLiteral("edt") + l.Controle, 0, true);
        celula = comBusca({id, nat});
        controle = id;
        break;
    }
    case TTipoLinhaAjuste::Busca: {
        auto *e = new TEditEx(m_pagina);
        e->setObjectName(l.Controle);
        e->SetReadOnlyEx(true);
        e->setFocusPolicy(Qt::NoFocus);
        celula = comBusca({e});
        controle = e;
        break;
    }
    }
    auto *rotulo = new QLabel(l.Rotulo, m_pagina);
    rotulo->setBuddy(controle);
    auto *b = new QPushButton(QStringLiteral("Aplicar"), m_pagina);
    b->setObjectName(QStringLiteral("btnAplicar_") + l.Coluna);
    m_grade->addWidget(rotulo, m_linha, 0);
    m_grade->addWidget(celula ? celula : controle, m_linha, 1);
    m_grade->addWidget(b, m_linha, 2);
    ++m_linha;
    if (aplicar) {
        QObject::connect(b, &QPushButton::clicked, b, [aplicar, l] { aplicar(l); });
    }
    return controle;
}

QWidget *TPaginaAjuste::Controle(const QString &nome) const
{
    return m_pagina->findChild<QWidget *>(nome);
}

QPushButton *TPaginaAjuste::Aplicar(const QString &coluna) const
{
    return m_pagina->findChild<QPushButton *>(QStringLiteral("btnAplicar_") + coluna);
}

void TPaginaAjuste::MostrarNatReceita(const TLinhaAjuste &l, int id, qint64 natureza)
{
    if (auto *e = m_pagina->findChild<TEditNumericEx *>(QStringLiteral("edtId") + l.Controle)) {
        e->SetValue(id);
    }
    if (auto *e = m_pagina->findChild<TEditNumericEx *>(QStringLiteral("edt") + l.Controle)) {
        e->SetValue(double(natureza));
    }
}

void TPaginaAjuste::MostrarBusca(const TLinhaAjuste &l, const QString &codigo)
{
    if (auto *e = m_pagina->findChild<QLineEdit *>(l.Controle)) {
        e->setText(codigo);
    }
}

QList<TAjusteCampo> TPaginaAjuste::Campos(const TLinhaAjuste &l, int crt) const
{
    const auto numero = [this](const QString &nome) {
        const auto *e = m_pagina->findChild<TEditNumericEx *>(nome);
        return e ? Currency::fromDouble(e->Value()) : Currency();
    };
    switch (l.Tipo) {
    case TTipoLinhaAjuste::Percentual:
        return {UPaginaAjuste_Campo(l.Coluna, QVariant::fromValue(TCalculo::Arredondamento(numero(l.Controle), 2)))};
    case TTipoLinhaAjuste::Numero:
        return {UPaginaAjuste_Campo(l.Coluna, QVariant::fromValue(TCalculo::Arredondamento(numero(l.Controle), 4)))};
    case TTipoLinhaAjuste::Aumento: {
        const Currency f = TCalculo::Arredondamento(numero(l.Controle) / Currency(100), 4);
        return {UPaginaAjuste_Campo(l.Coluna, QVariant::fromValue(f), TTipoAjuste::Percentual)};
    }
    case TTipoLinhaAjuste::Codigo:
        return {UPaginaAjuste_Campo(l.Coluna, UPaginaAjuste_Texto(TPainelImpostos::Codigo(m_pagina->findChild<TComboBoxEx2 *>(l.Controle))))};
    case TTipoLinhaAjuste::CstIcms: {
        const QString codigo =
            UPaginaAjuste_Texto(TPainelImpostos::Codigo(m_pagina->findChild<TComboBoxEx2 *>(l.Controle)));
        // Under CRT 2 and 3 the ICMS column carries the origin digit before the CST.
        if (!RegimeCRT::UsaCST(crt) || codigo.isEmpty()) {
            return {UPaginaAjuste_Campo(l.Coluna, codigo)};
        }
        // The origin chosen on the page, or each product's own.
        if (auto *origem = m_pagina->findChild<TComboBoxEx2 *>(l.Origem)) {
            const QString o = TPainelImpostos::Codigo(origem);
            return {UPaginaAjuste_Campo(l.Coluna, (o.isEmpty() ? QStringLiteral("0") : o) + codigo)};
        }
        return {UPaginaAjuste_Campo(l.Coluna, codigo, TTipoAjuste::ComOrigem, l.Origem)};
    }
    case TTipoLinhaAjuste::Texto:
    case TTipoLinhaAjuste::Busca: {
        const auto *e = m_pagina->findChild<QLineEdit *>(l.Controle);
        return {UPaginaAjuste_Campo(l.Coluna, UPaginaAjuste_Texto(e ? e->text().trimmed() : QString()))};
    }
    case TTipoLinhaAjuste::NatReceita:
        return {UPaginaAjuste_Campo(l.Coluna, qRound(numero(QStringLiteral("edtId") + l.Controle).toDouble())),
                UPaginaAjuste_Campo(l.Coluna2,
                                    QString::number(qRound64(numero(QStringLiteral("edt") + l.Controle).toDouble())))};
    }
    return {};
}

QList<TLinhaAjuste> LinhasImpostosAjuste(bool entrada, bool comOrigem)
{
    using T = TTipoLinhaAjuste;
    const QString s = entrada ? QStringLiteral("Ent") : QString();
    const QString de = entrada ? QStringLiteral(" de entrada.") : QStringLiteral(" de saída.");
    const auto linha = [&](const char *rotulo, const char *controle, const char *coluna, T tipo, const QString &assunto,
                           const QStringList &itens = {}) {
        TLinhaAjuste l;
        l.Rotulo = QString::fromUtf8(rotulo);
        l.Controle = QString::fromLatin1(controle) + s;
        l.Coluna = QString::fromLatin1(coluna) + s;
        l.Tipo = tipo;
        l.Assunto = assunto;
        l.Itens = itens;
        return l;
    };
    QList<TLinhaAjuste> l;
    if (comOrigem) {
        l << linha("Origem", "cbOrigem", "origem", T::Codigo,
                   entrada ? QStringLiteral("a origem da entrada.") : QStringLiteral("a origem da saída."), TCst::Origem());
    }
    TLinhaAjuste icms = linha("CST ICMS", "cbCstICMS", "cstICMS", T::CstIcms, QStringLiteral("o CST do ICMS") + de,
                              TCst::Icms());
    icms.Origem = comOrigem ? QStringLiteral("cbOrigem") + s : QStringLiteral("origem") + s;
    l << icms;
    l << linha("% Redução", "edtPRedICMS", "pRedICMS", T::Percentual, QStringLiteral("o % de redução do ICMS") + de)
      << linha("% ICMS", "edtPICMS", "pICMS", T::Percentual, QStringLiteral("o % do ICMS") + de)
      << linha("% Redução ST", "edtPRedICMSST", "pRedICMSST", T::Percentual,
               QStringLiteral("o % de redução do ICMS ST") + de)
      << linha("% Agregação ST", "edtPAgrICMSST", "pAgrICMSST", T::Percentual,
               QStringLiteral("o % de agregação do ICMS ST") + de)
      << linha("% ICMS ST", "edtPICMSST", "pICMSST", T::Percentual, QStringLiteral("o % do ICMS ST") + de);
    const QStringList pisCofins = entrada ? ListarCstPisCofinsEntrada() : ListarCstPisCofinsSaida();
    l << linha("CST PIS", "cbCstPIS", "cstPIS", T::Codigo, QStringLiteral("o CST do PIS") + de, pisCofins)
      << linha("% PIS", "edtPPIS", "pPIS", T::Percentual, QStringLiteral("o % do PIS") + de);
    if (!entrada) {
        TLinhaAjuste n = linha("Cód. Fiscal/Nat Rec. PIS", "NatReceitaPIS", "idNatReceitaPIS", T::NatReceita,
                               QStringLiteral("a natureza da receita do PIS de saída."));
        n.Coluna2 = QStringLiteral("natReceitaPIS");
        l << n;
    }
    l << linha("CST COFINS", "cbCstCOFINS", "cstCOFINS", T::Codigo, QStringLiteral("o CST do COFINS") + de, pisCofins)
      << linha("% COFINS", "edtPCOFINS", "pCOFINS", T::Percentual, QStringLiteral("o % do COFINS") + de);
    if (!entrada) {
        TLinhaAjuste n = linha("C. Fiscal/Nat Rec. COFINS", "NatReceitaCOFINS", "idNatReceitaCOFINS", T::NatReceita,
                               QStringLiteral("a natureza da receita do COFINS de saída."));
        n.Coluna2 = QStringLiteral("natReceitaCOFINS");
        l << n;
    }
    // The reversal natures have no entry or exit variant of their columns.
    const auto natureza = [&](const char *rotulo, const char *nome, const QString &assunto, const QStringList &itens) {
        TLinhaAjuste n = linha(rotulo, nome, nome, T::Codigo, assunto, itens);
        n.Controle = QStringLiteral("cb") + QString::fromLatin1(nome).mid(0, 1).toUpper() + QString::fromLatin1(nome).mid(1);
        n.Coluna = QString::fromLatin1(nome);
        return n;
    };
    if (entrada) {
        l << natureza("Nat. Contribuição Est. PIS", "natComtribuicaoEstPIS",
                      QStringLiteral("a natureza da contribuição estornada do PIS de entrada."),
                      ListarCodigosContribuicao())
          << natureza("Nat. Contribuição Est. COFINS", "natComtribuicaoEstCOFINS",
                      QStringLiteral("a natureza da contribuição estornada do COFINS de entrada."),
                      ListarCodigosContribuicao());
    } else {
        l << natureza("Nat. Crédito Estorno PIS", "natCreditoEstPIS",
                      QStringLiteral("a natureza do crédito estornado do PIS de saída."), ListarTiposCredito())
          << natureza("Nat. Crédito Estorno COFINS", "natCreditoEstCOFINS",
                      QStringLiteral("a natureza do crédito estornado do COFINS de saída."), ListarTiposCredito());
    }
    l << linha("CST IPI", "cbCstIPI", "cstIPI", T::Codigo, QStringLiteral("o CST do IPI") + de,
               entrada ? ListarCstIpiEntrada() : ListarCstIpiSaida())
      << linha("% IPI", "edtPIPI", "pIPI", T::Percentual, QStringLiteral("o % do IPI") + de);
    if (!entrada) {
        l << linha("Simples Nacional", "edtPSN", "pSN", T::Percentual, QStringLiteral("o % do Simples Nacional."));
        TLinhaAjuste ex = linha("Ex. IPI", "edtExIPI", "exIPI", T::Texto,
                                QStringLiteral("o Código EX (conforme a tabela do IPI)."));
        ex.Tamanho = 2; // the width of produtos.exIPI
        l << ex << linha("CFOP", "edtCfop", "codCfop", T::Busca, QStringLiteral("o código do CFOP."));
    }
    return l;
}
